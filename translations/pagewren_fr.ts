<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>ConflictWindow</name>
    <message>
        <source>Two copies of one day</source>
        <translation>Deux copies d&apos;un même jour</translation>
    </message>
    <message>
        <source>This day&apos;s entry</source>
        <translation>Entrée de ce jour</translation>
    </message>
    <message>
        <source>The other copy</source>
        <translation>L&apos;autre copie</translation>
    </message>
    <message>
        <source>Keep &amp;this one</source>
        <translation>Garder &amp;celle-ci</translation>
    </message>
    <message>
        <source>The entry stays as it is; the other copy becomes an earlier version (Ctrl+H)</source>
        <translation>L&apos;entrée reste telle quelle ; l&apos;autre copie devient une version antérieure (Ctrl+H)</translation>
    </message>
    <message>
        <source>Keep the &amp;other</source>
        <translation>Garder l&apos;&amp;autre</translation>
    </message>
    <message>
        <source>The other copy&apos;s text becomes the entry; the entry&apos;s text becomes an earlier version</source>
        <translation>Le texte de l&apos;autre copie devient l&apos;entrée ; le texte de l&apos;entrée devient une version antérieure</translation>
    </message>
    <message>
        <source>Keep &amp;both</source>
        <translation>Garder les &amp;deux</translation>
    </message>
    <message>
        <source>The entry holds both texts, this one first, then the other</source>
        <translation>L&apos;entrée contient les deux textes, celui-ci d&apos;abord, puis l&apos;autre</translation>
    </message>
    <message>
        <source>Two copies of %1</source>
        <translation>Deux copies de %1</translation>
    </message>
    <message>
        <source>This day&apos;s entry: none</source>
        <translation>Entrée de ce jour : aucune</translation>
    </message>
    <message>
        <source>This day&apos;s entry, saved %1</source>
        <translation>Entrée de ce jour, enregistrée le %1</translation>
    </message>
    <message>
        <source>The other copy, saved %1</source>
        <translation>L&apos;autre copie, enregistrée le %1</translation>
    </message>
    <message>
        <source> (1 of %1)</source>
        <translation> (1 sur %1)</translation>
    </message>
    <message>
        <source>
It changed on disk meanwhile: compare again</source>
        <translation>
Elle a changé sur le disque entre-temps : comparez à nouveau</translation>
    </message>
</context>
<context>
    <name>DayView</name>
    <message>
        <source>Discard</source>
        <translation>Abandonner</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Afficher</translation>
    </message>
    <message>
        <source>Go to today</source>
        <translation>Aller à aujourd&apos;hui</translation>
    </message>
    <message>
        <source>Show it</source>
        <translation>L&apos;afficher</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>Comparer</translation>
    </message>
    <message>
        <source>Delete entry</source>
        <translation>Supprimer l&apos;entrée</translation>
    </message>
    <message>
        <source>%1 was changed on disk after it was loaded, by another program or another diary.

Overwrite it with the text in the editor, or load the file&apos;s text? Your text is kept as unsaved text either way.</source>
        <translation>%1 a été modifié sur le disque après son chargement, par un autre programme ou un autre journal.

L&apos;écraser avec le texte de l&apos;éditeur, ou charger le texte du fichier ? Votre texte est conservé comme texte non enregistré dans les deux cas.</translation>
    </message>
    <message>
        <source>&amp;Overwrite</source>
        <translation>É&amp;craser</translation>
    </message>
    <message>
        <source>&amp;Load the file&apos;s text</source>
        <translation>C&amp;harger le texte du fichier</translation>
    </message>
    <message>
        <source>%1 was deleted on disk after it was loaded, by another program or another diary.

Save it again with the text in the editor, or keep it deleted? Your text is kept as unsaved text either way.</source>
        <translation>%1 a été supprimé du disque après son chargement, par un autre programme ou un autre journal.

L&apos;enregistrer à nouveau avec le texte de l&apos;éditeur, ou le laisser supprimé ? Votre texte est conservé comme texte non enregistré dans les deux cas.</translation>
    </message>
    <message>
        <source>&amp;Save it again</source>
        <translation>L&apos;&amp;enregistrer à nouveau</translation>
    </message>
    <message>
        <source>&amp;Keep it deleted</source>
        <translation>Le laisser &amp;supprimé</translation>
    </message>
</context>
<context>
    <name>DiaryCalendar</name>
    <message>
        <source>Entry date</source>
        <translation>Date de l&apos;entrée</translation>
    </message>
    <message>
        <source>Previous month</source>
        <translation>Mois précédent</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Mois suivant</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Aujourd&apos;hui</translation>
    </message>
    <message>
        <source>Today (Alt+Home)</source>
        <translation>Aujourd&apos;hui (Alt+Début)</translation>
    </message>
</context>
<context>
    <name>DiaryDocument</name>
    <message>
        <source>dddd, d MMMM yyyy</source>
        <translation>dddd d MMMM yyyy</translation>
    </message>
    <message>
        <source>d MMMM yyyy</source>
        <translation>d MMMM yyyy</translation>
    </message>
    <message>
        <source>Diary, %1</source>
        <translation>Journal, %1</translation>
    </message>
    <message>
        <source>Diary, %1 to %2</source>
        <translation>Journal, du %1 au %2</translation>
    </message>
</context>
<context>
    <name>ErrorReport</name>
    <message>
        <source>Press OK to ignore and risk data corruption.
Press Cancel to kill the program.</source>
        <translation>OK ignore l&apos;erreur, au risque de corrompre des données.
Annuler arrête le programme immédiatement.</translation>
    </message>
</context>
<context>
    <name>ExportWindow</name>
    <message>
        <source>No entries in this range</source>
        <translation>Aucune entrée dans cette période</translation>
    </message>
    <message>
        <source>PDF document (*.pdf)</source>
        <translation>Document PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Web page (*.html)</source>
        <translation>Page web (*.html)</translation>
    </message>
    <message>
        <source>Plain text (*.txt)</source>
        <translation>Texte brut (*.txt)</translation>
    </message>
    <message>
        <source>Export to</source>
        <translation>Exporter vers</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exporter</translation>
    </message>
    <message>
        <source>Days to export</source>
        <translation>Jours à exporter</translation>
    </message>
    <message>
        <source>This month</source>
        <translation>Ce mois-ci</translation>
    </message>
    <message>
        <source>This year</source>
        <translation>Cette année</translation>
    </message>
    <message>
        <source>Everything</source>
        <translation>Tout</translation>
    </message>
    <message>
        <source>From… to…</source>
        <translation>Du… au…</translation>
    </message>
    <message>
        <source>First day</source>
        <translation>Premier jour</translation>
    </message>
    <message>
        <source>Last day</source>
        <translation>Dernier jour</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Exporter…</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Ouvrir le dossier</translation>
    </message>
    <message>
        <source>This month (%1)</source>
        <translation>Ce mois-ci (%1)</translation>
    </message>
    <message>
        <source>MMMM yyyy</source>
        <translation>MMMM yyyy</translation>
    </message>
    <message>
        <source>This year (%1)</source>
        <translation>Cette année (%1)</translation>
    </message>
    <message>
        <source>The first day comes after the last day</source>
        <translation>Le premier jour est après le dernier</translation>
    </message>
    <message>
        <source>1 day</source>
        <translation>1 jour</translation>
    </message>
    <message>
        <source>%1 days</source>
        <translation>%1 jours</translation>
    </message>
    <message>
        <source>1 word</source>
        <translation>1 mot</translation>
    </message>
    <message>
        <source>%1 words</source>
        <translation>%1 mots</translation>
    </message>
    <message>
        <source>1 character</source>
        <translation>1 caractère</translation>
    </message>
    <message>
        <source>%1 characters</source>
        <translation>%1 caractères</translation>
    </message>
    <message>
        <source>Diary</source>
        <translation>Journal</translation>
    </message>
    <message>
        <source>Diary %1</source>
        <translation>Journal %1</translation>
    </message>
    <message>
        <source>Diary %1-%2</source>
        <translation>Journal %1-%2</translation>
    </message>
    <message>
        <source>Diary %1 to %2</source>
        <translation>Journal du %1 au %2</translation>
    </message>
    <message>
        <source>Counting…</source>
        <translation>Décompte…</translation>
    </message>
    <message>
        <source>Exported to %1</source>
        <translation>Exporté vers %1</translation>
    </message>
    <message>
        <source>Export cancelled</source>
        <translation>Export annulé</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Exporting…</source>
        <translation>Export en cours…</translation>
    </message>
    <message>
        <source>Could not start: the system made no new thread</source>
        <translation>Impossible de démarrer : le système n&apos;a pas créé de nouveau thread</translation>
    </message>
</context>
<context>
    <name>FindWindow</name>
    <message>
        <source>in another copy: </source>
        <translation>dans une autre copie : </translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Text to find</source>
        <translation>Texte à rechercher</translation>
    </message>
    <message>
        <source>Days found</source>
        <translation>Jours trouvés</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>Recherche…</translation>
    </message>
    <message>
        <source>Searching… %1 so far</source>
        <translation>Recherche… %1 pour l&apos;instant</translation>
    </message>
    <message>
        <source>; the search stopped: %1</source>
        <translation> ; la recherche s&apos;est arrêtée : %1</translation>
    </message>
    <message>
        <source>No day matched</source>
        <translation>Aucun jour trouvé</translation>
    </message>
    <message>
        <source>1 day matched</source>
        <translation>1 jour trouvé</translation>
    </message>
    <message>
        <source>%1 days matched</source>
        <translation>%1 jours trouvés</translation>
    </message>
    <message>
        <source>1 entry could not be read</source>
        <translation>1 entrée illisible</translation>
    </message>
    <message>
        <source>%1 entries could not be read</source>
        <translation>%1 entrées illisibles</translation>
    </message>
    <message>
        <source>1 folder could not be read</source>
        <translation>1 dossier illisible</translation>
    </message>
    <message>
        <source>%1 folders could not be read</source>
        <translation>%1 dossiers illisibles</translation>
    </message>
    <message>
        <source>The search could not start: the system made no new thread</source>
        <translation>La recherche n&apos;a pas pu démarrer : le système n&apos;a pas créé de nouveau thread</translation>
    </message>
</context>
<context>
    <name>FolderMoveOffer</name>
    <message>
        <source>Moving the entries…</source>
        <translation>Déplacement des entrées…</translation>
    </message>
    <message>
        <source>The entries could not be moved to %1: %2. Nothing was moved; the diary stays in %3.</source>
        <translation>Les entrées n&apos;ont pas pu être déplacées vers %1 : %2. Rien n&apos;a été déplacé ; le journal reste dans %3.</translation>
    </message>
    <message>
        <source>The diary folder %1 holds entries.

Move them, their earlier versions and their unsaved text to %2?</source>
        <translation>Le dossier du journal %1 contient des entrées.

Les déplacer vers %2, avec leurs versions antérieures et leur texte non enregistré ?</translation>
    </message>
    <message>
        <source>&amp;Move them</source>
        <translation>&amp;Déplacer</translation>
    </message>
    <message>
        <source>&amp;Start empty there</source>
        <translation>Commencer &amp;vide</translation>
    </message>
    <message>
        <source>&amp;Leave as it was</source>
        <translation>&amp;Laisser tel quel</translation>
    </message>
</context>
<context>
    <name>StorageError</name>
    <message>
        <source>File not found</source>
        <translation>Fichier introuvable</translation>
    </message>
    <message>
        <source>Invalid filename</source>
        <translation>Nom de fichier non valide</translation>
    </message>
    <message>
        <source>Access denied</source>
        <translation>Accès refusé</translation>
    </message>
    <message>
        <source>Disk Full</source>
        <translation>Disque plein</translation>
    </message>
    <message>
        <source>Unknown Run-Time error : %1</source>
        <translation>Erreur d&apos;exécution inconnue : %1</translation>
    </message>
    <message>
        <source>Some folders of the diary could not be read</source>
        <translation>Certains dossiers du journal n&apos;ont pas pu être lus</translation>
    </message>
    <message>
        <source>Access denied (a folder of %1 could not be read)</source>
        <translation>Accès refusé (un dossier de %1 n&apos;a pas pu être lu)</translation>
    </message>
    <message>
        <source>Moved, but the old copy could not be removed (%1)</source>
        <translation>Déplacé, mais l&apos;ancienne copie n&apos;a pas pu être retirée (%1)</translation>
    </message>
    <message>
        <source>Unable to open file &quot;%1&quot;</source>
        <translation>Impossible d&apos;ouvrir le fichier « %1 »</translation>
    </message>
    <message>
        <source>Stream is not an Icon type</source>
        <translation>Le flux n&apos;est pas une icône</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Erreur inconnue</translation>
    </message>
    <message>
        <source>%1 saved</source>
        <translation>%1 enregistré</translation>
    </message>
    <message>
        <source>%1 saved; its earlier text could not be kept as a version</source>
        <translation>%1 enregistré ; son texte précédent n&apos;a pas pu être gardé comme version</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>minimize to systemtray</source>
        <translation>réduire dans la zone de notification</translation>
    </message>
    <message>
        <source>Diary entry</source>
        <translation>Entrée du journal</translation>
    </message>
    <message>
        <source>Hide to the notification area</source>
        <translation>Masquer dans la zone de notification</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Diary folder</source>
        <translation>Dossier du journal</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Form color</source>
        <translation>Couleur fenêtre</translation>
    </message>
    <message>
        <source>Memo color</source>
        <translation>Couleur éditeur</translation>
    </message>
    <message>
        <source>Font color</source>
        <translation>Couleur police</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>Taille police</translation>
    </message>
    <message>
        <source>Location of diary files folder full path with / at the end of line</source>
        <translation>Dossier des fichiers du journal, chemin complet terminé par /</translation>
    </message>
    <message>
        <source>about</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Start pagewren minimized in tray</source>
        <translation>Démarrer Pagewren réduit dans la zone de notification</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Choisir...</translation>
    </message>
    <message>
        <source>Choose the diary folder</source>
        <translation>Choisir le dossier du journal</translation>
    </message>
    <message>
        <source>Entries go to %1</source>
        <translation>Les entrées vont dans %1</translation>
    </message>
</context>
<context>
    <name>TForm3</name>
    <message>
        <source>Pagewren, a small desktop diary: %1</source>
        <translation>Pagewren, un petit journal pour le bureau : %1</translation>
    </message>
    <message>
        <source>Written by the Pagewren developers</source>
        <translation>Écrit par les développeurs de Pagewren</translation>
    </message>
    <message>
        <source>Questions and bug reports: the issue tracker on the home page</source>
        <translation>Questions et rapports de bogue : le suivi des tickets sur la page d&apos;accueil</translation>
    </message>
    <message>
        <source>Released December 2026</source>
        <translation>Publié en décembre 2026</translation>
    </message>
    <message>
        <source>Licence: MIT (free to use, change and share)</source>
        <translation>Licence : MIT (libre d&apos;utiliser, de modifier et de partager)</translation>
    </message>
    <message>
        <source>Saving is not automatically so on every change click on save</source>
        <translation>L&apos;enregistrement n&apos;est pas automatique : cliquez sur Enregistrer après chaque modification</translation>
    </message>
    <message>
        <source>unsaved text is kept aside, nothing is lost on jumping to another date</source>
        <translation>le texte non enregistré est mis de côté, rien n&apos;est perdu en passant à une autre date</translation>
    </message>
    <message>
        <source>be carefull when setting different path to folder</source>
        <translation>attention en changeant le chemin du dossier</translation>
    </message>
    <message>
        <source>don&apos;t forget / at the end of line</source>
        <translation>n&apos;oubliez pas le / en fin de ligne</translation>
    </message>
    <message>
        <source>examples</source>
        <translation>exemples</translation>
    </message>
    <message>
        <source>pagewren_files/    when folder will be subfolder of the folder</source>
        <translation>pagewren_files/    quand le dossier sera un sous-dossier du dossier</translation>
    </message>
    <message>
        <source>pagewren is started in (~/Pagewren from the menu)</source>
        <translation>où Pagewren est lancé (~/Pagewren depuis le menu)</translation>
    </message>
    <message>
        <source>/home/username/abcd/  this will be full path of abcd folder</source>
        <translation>/home/username/abcd/  ce sera le chemin complet du dossier abcd</translation>
    </message>
    <message>
        <source>where files will be stored</source>
        <translation>où les fichiers seront stockés</translation>
    </message>
    <message>
        <source>Ctrl+M minimize to tray, Ctrl+S   save</source>
        <translation>Ctrl+M réduire dans la zone de notification, Ctrl+S   enregistrer</translation>
    </message>
    <message>
        <source>all keys: right click in the editor, each action shows its key</source>
        <translation>tous les raccourcis : clic droit dans l&apos;éditeur, chaque action montre sa touche</translation>
    </message>
    <message>
        <source>Pagewren about</source>
        <translation>À propos de Pagewren</translation>
    </message>
    <message>
        <source>About Pagewren</source>
        <translation>À propos de Pagewren</translation>
    </message>
    <message>
        <source>share</source>
        <translation>Partager</translation>
    </message>
    <message>
        <source>donate</source>
        <translation>Faire un don</translation>
    </message>
</context>
<context>
    <name>VersionsWindow</name>
    <message>
        <source>(empty)</source>
        <translation>(vide)</translation>
    </message>
    <message>
        <source>Earlier versions</source>
        <translation>Versions antérieures</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Enregistrée</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>First line</source>
        <translation>Première ligne</translation>
    </message>
    <message>
        <source>Text of the chosen version</source>
        <translation>Texte de la version choisie</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurer</translation>
    </message>
    <message>
        <source>Put this text into the editor as unsaved text; Save keeps it</source>
        <translation>Mettre ce texte dans l&apos;éditeur comme texte non enregistré ; Enregistrer le garde</translation>
    </message>
    <message>
        <source>No earlier versions of %1</source>
        <translation>Aucune version antérieure de %1</translation>
    </message>
    <message>
        <source>Earlier versions of %1</source>
        <translation>Versions antérieures de %1</translation>
    </message>
    <message>
        <source>(unreadable)</source>
        <translation>(illisible)</translation>
    </message>
    <message>
        <source>1 byte</source>
        <translation>1 octet</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 octets</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 Ko</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 Mo</translation>
    </message>
</context>
<context>
    <name>WritingHelp</name>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <source>1 word</source>
        <translation>1 mot</translation>
    </message>
    <message>
        <source>%1 words</source>
        <translation>%1 mots</translation>
    </message>
    <message>
        <source>Save (Ctrl+S): %1</source>
        <translation>Enregistrer (Ctrl+S) : %1</translation>
    </message>
    <message>
        <source>Printed to %1</source>
        <translation>Imprimé dans %1</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Ouvrir le dossier</translation>
    </message>
</context>
<context>
    <name>WrittenFile</name>
    <message>
        <source>in %1</source>
        <translation>dans %1</translation>
    </message>
</context>
<context>
    <name>pagewren::CommandTable</name>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Discard unsaved text</source>
        <translation>Abandonner le texte non enregistré</translation>
    </message>
    <message>
        <source>Compare with the other copy...</source>
        <translation>Comparer avec l&apos;autre copie...</translation>
    </message>
    <message>
        <source>Find in all entries</source>
        <translation>Rechercher dans toutes les entrées</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Aujourd&apos;hui</translation>
    </message>
    <message>
        <source>Previous day</source>
        <translation>Jour précédent</translation>
    </message>
    <message>
        <source>Next day</source>
        <translation>Jour suivant</translation>
    </message>
    <message>
        <source>Previous month</source>
        <translation>Mois précédent</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Mois suivant</translation>
    </message>
    <message>
        <source>Earlier versions...</source>
        <translation>Versions antérieures...</translation>
    </message>
    <message>
        <source>Delete entry...</source>
        <translation>Supprimer l&apos;entrée...</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Exporter…</translation>
    </message>
    <message>
        <source>Print…</source>
        <translation>Imprimer…</translation>
    </message>
    <message>
        <source>Hide to the notification area</source>
        <translation>Masquer dans la zone de notification</translation>
    </message>
</context>
<context>
    <name>pagewren::ShownDay</name>
    <message>
        <source>d MMM yyyy</source>
        <comment>date in a notice</comment>
        <translation>d MMM yyyy</translation>
    </message>
    <message>
        <source>d MMM yyyy HH:mm</source>
        <comment>date and time in a notice</comment>
        <translation>d MMM yyyy &apos;à&apos; HH:mm</translation>
    </message>
    <message>
        <source>Unsaved text could not be kept aside (%1): save it to keep it.</source>
        <translation>Le texte non enregistré n&apos;a pas pu être mis de côté (%1) : enregistrez-le pour le garder.</translation>
    </message>
    <message>
        <source>Unsaved text could not be kept aside (%1). It is still in the editor: save it or discard it first</source>
        <translation>Le texte non enregistré n&apos;a pas pu être mis de côté (%1). Il est toujours dans l&apos;éditeur : enregistrez-le ou abandonnez-le d&apos;abord</translation>
    </message>
    <message>
        <source>Unsaved text of this day could not be read (%1).</source>
        <translation>Le texte non enregistré de ce jour n&apos;a pas pu être lu (%1).</translation>
    </message>
    <message>
        <source>No saved entry to delete</source>
        <translation>Aucune entrée enregistrée à supprimer</translation>
    </message>
    <message>
        <source>Delete %1?</source>
        <translation>Supprimer %1 ?</translation>
    </message>
    <message>
        <source> The unsaved text in the editor goes with it.</source>
        <translation> Le texte non enregistré de l&apos;éditeur part avec elle.</translation>
    </message>
    <message>
        <source>

The saved entry is kept as an earlier version (Earlier versions, Ctrl+H).</source>
        <translation>

L&apos;entrée enregistrée est conservée comme version antérieure (Versions antérieures, Ctrl+H).</translation>
    </message>
    <message>
        <source>%1 deleted</source>
        <translation>%1 supprimé</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer or by another program; its text is kept unsaved until you save or discard it</source>
        <translation>%1 a été supprimé sur un autre ordinateur ou par un autre programme ; son texte est gardé non enregistré jusqu&apos;à ce que vous l&apos;enregistriez ou l&apos;abandonniez</translation>
    </message>
    <message>
        <source>This is %1, not today; its text is not saved.</source>
        <translation>Ceci est le %1, pas aujourd&apos;hui ; son texte n&apos;est pas enregistré.</translation>
    </message>
    <message>
        <source>Another copy exists, from %1</source>
        <translation>Une autre copie existe, du %1</translation>
    </message>
    <message>
        <source> (%1 copies in all)</source>
        <translation> (%1 copies en tout)</translation>
    </message>
    <message>
        <source>Text you set aside on this day is kept</source>
        <translation>Le texte mis de côté ce jour est conservé</translation>
    </message>
    <message>
        <source>Your unsaved text of this day is set aside</source>
        <translation>Votre texte non enregistré de ce jour est mis de côté</translation>
    </message>
    <message>
        <source>Unsaved text from %1 (not in the diary until you save)</source>
        <translation>Texte non enregistré du %1 (absent du journal tant que vous n&apos;enregistrez pas)</translation>
    </message>
    <message>
        <source>Unsaved text from %1, typed before the saved entry changed on disk: Save asks which to keep</source>
        <translation>Texte non enregistré du %1, tapé avant que l&apos;entrée enregistrée change sur le disque : Enregistrer demandera lequel garder</translation>
    </message>
    <message>
        <source>The saved entry changed on disk since this text was typed: Save asks which to keep</source>
        <translation>L&apos;entrée enregistrée a changé sur le disque depuis la saisie de ce texte : Enregistrer demandera lequel garder</translation>
    </message>
    <message>
        <source>%1 changed on disk and could not be read yet; the text shown is the one before</source>
        <translation>%1 a changé sur le disque et n&apos;a pas encore pu être lu ; le texte affiché est le précédent</translation>
    </message>
    <message>
        <source>Unsaved text on %1</source>
        <translation>Texte non enregistré le %1</translation>
    </message>
    <message>
        <source>Unsaved text on %1 other days</source>
        <translation>Texte non enregistré sur %1 autres jours</translation>
    </message>
    <message>
        <source>%1 kept; the other copy is an earlier version now (Ctrl+H)</source>
        <translation>%1 gardé ; l&apos;autre copie est maintenant une version antérieure (Ctrl+H)</translation>
    </message>
    <message>
        <source>%1 saved; what it replaced is an earlier version (Ctrl+H)</source>
        <translation>%1 enregistré ; ce qu&apos;il remplace est une version antérieure (Ctrl+H)</translation>
    </message>
</context>
<context>
    <name>pagewren::SpellChecker</name>
    <message>
        <source>No suggestions</source>
        <translation>Aucune suggestion</translation>
    </message>
    <message>
        <source>Add to dictionary</source>
        <translation>Ajouter au dictionnaire</translation>
    </message>
    <message>
        <source>No spelling dictionary for %1: install %2</source>
        <translation>Aucun dictionnaire orthographique pour %1 : installez %2</translation>
    </message>
    <message>
        <source>No spelling dictionary installed: install %1 or your language&apos;s hunspell package</source>
        <translation>Aucun dictionnaire orthographique installé : installez %1 ou le paquet hunspell de votre langue</translation>
    </message>
    <message>
        <source>No spelling: the system sets no language (%1); choose one</source>
        <translation>Pas d&apos;orthographe : le système ne fixe aucune langue (%1) ; choisissez-en une</translation>
    </message>
    <message>
        <source>Spelling language</source>
        <translation>Langue de l&apos;orthographe</translation>
    </message>
    <message>
        <source>No dictionary installed</source>
        <translation>Aucun dictionnaire installé</translation>
    </message>
</context>
<context>
    <name>pagewren::TrayMenu</name>
    <message>
        <source>Hide Pagewren</source>
        <translation>Masquer Pagewren</translation>
    </message>
    <message>
        <source>Show Pagewren</source>
        <translation>Afficher Pagewren</translation>
    </message>
    <message>
        <source>Find...</source>
        <translation>Rechercher...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
</context>
</TS>
