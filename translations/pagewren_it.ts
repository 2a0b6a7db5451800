<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>ConflictWindow</name>
    <message>
        <source>Two copies of one day</source>
        <translation>Due copie dello stesso giorno</translation>
    </message>
    <message>
        <source>This day&apos;s entry</source>
        <translation>Annotazione di questo giorno</translation>
    </message>
    <message>
        <source>The other copy</source>
        <translation>L&apos;altra copia</translation>
    </message>
    <message>
        <source>Keep &amp;this one</source>
        <translation>Tieni &amp;questa</translation>
    </message>
    <message>
        <source>The entry stays as it is; the other copy becomes an earlier version (Ctrl+H)</source>
        <translation>L&apos;annotazione resta com&apos;è; l&apos;altra copia diventa una versione precedente (Ctrl+H)</translation>
    </message>
    <message>
        <source>Keep the &amp;other</source>
        <translation>Tieni l&apos;&amp;altra</translation>
    </message>
    <message>
        <source>The other copy&apos;s text becomes the entry; the entry&apos;s text becomes an earlier version</source>
        <translation>Il testo dell&apos;altra copia diventa l&apos;annotazione; il testo dell&apos;annotazione diventa una versione precedente</translation>
    </message>
    <message>
        <source>Keep &amp;both</source>
        <translation>Tieni &amp;entrambe</translation>
    </message>
    <message>
        <source>The entry holds both texts, this one first, then the other</source>
        <translation>L&apos;annotazione contiene entrambi i testi, prima questo, poi l&apos;altro</translation>
    </message>
    <message>
        <source>Two copies of %1</source>
        <translation>Due copie di %1</translation>
    </message>
    <message>
        <source>This day&apos;s entry: none</source>
        <translation>Annotazione di questo giorno: nessuna</translation>
    </message>
    <message>
        <source>This day&apos;s entry, saved %1</source>
        <translation>Annotazione di questo giorno, salvata il %1</translation>
    </message>
    <message>
        <source>The other copy, saved %1</source>
        <translation>L&apos;altra copia, salvata il %1</translation>
    </message>
    <message>
        <source> (1 of %1)</source>
        <translation> (1 di %1)</translation>
    </message>
    <message>
        <source>
It changed on disk meanwhile: compare again</source>
        <translation>
Nel frattempo è cambiata sul disco: confronta di nuovo</translation>
    </message>
</context>
<context>
    <name>DayView</name>
    <message>
        <source>Discard</source>
        <translation>Scarta</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Mostra</translation>
    </message>
    <message>
        <source>Go to today</source>
        <translation>Vai a oggi</translation>
    </message>
    <message>
        <source>Show it</source>
        <translation>Mostralo</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>Confronta</translation>
    </message>
    <message>
        <source>Delete entry</source>
        <translation>Elimina annotazione</translation>
    </message>
    <message>
        <source>%1 was changed on disk after it was loaded, by another program or another diary.

Overwrite it with the text in the editor, or load the file&apos;s text? Your text is kept as unsaved text either way.</source>
        <translation>%1 è stato modificato sul disco dopo il caricamento, da un altro programma o da un altro diario.

Sovrascriverlo con il testo dell&apos;editor o caricare il testo del file? Il tuo testo resta conservato come testo non salvato in entrambi i casi.</translation>
    </message>
    <message>
        <source>&amp;Overwrite</source>
        <translation>&amp;Sovrascrivi</translation>
    </message>
    <message>
        <source>&amp;Load the file&apos;s text</source>
        <translation>&amp;Carica il testo del file</translation>
    </message>
    <message>
        <source>%1 was deleted on disk after it was loaded, by another program or another diary.

Save it again with the text in the editor, or keep it deleted? Your text is kept as unsaved text either way.</source>
        <translation>%1 è stato eliminato dal disco dopo il caricamento, da un altro programma o da un altro diario.

Salvarlo di nuovo con il testo dell&apos;editor o lasciarlo eliminato? Il tuo testo resta conservato come testo non salvato in entrambi i casi.</translation>
    </message>
    <message>
        <source>&amp;Save it again</source>
        <translation>&amp;Salvalo di nuovo</translation>
    </message>
    <message>
        <source>&amp;Keep it deleted</source>
        <translation>&amp;Lascialo eliminato</translation>
    </message>
</context>
<context>
    <name>DiaryCalendar</name>
    <message>
        <source>Entry date</source>
        <translation>Data dell&apos;annotazione</translation>
    </message>
    <message>
        <source>Previous month</source>
        <translation>Mese precedente</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Mese successivo</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Oggi</translation>
    </message>
    <message>
        <source>Today (Alt+Home)</source>
        <translation>Oggi (Alt+Home)</translation>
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
        <translation>Diario, %1</translation>
    </message>
    <message>
        <source>Diary, %1 to %2</source>
        <translation>Diario, dal %1 al %2</translation>
    </message>
</context>
<context>
    <name>ErrorReport</name>
    <message>
        <source>Press OK to ignore and risk data corruption.
Press Cancel to kill the program.</source>
        <translation>OK ignora l&apos;errore, con il rischio di danneggiare i dati.
Annulla termina subito il programma.</translation>
    </message>
</context>
<context>
    <name>ExportWindow</name>
    <message>
        <source>No entries in this range</source>
        <translation>Nessuna annotazione in questo intervallo</translation>
    </message>
    <message>
        <source>PDF document (*.pdf)</source>
        <translation>Documento PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Web page (*.html)</source>
        <translation>Pagina web (*.html)</translation>
    </message>
    <message>
        <source>Plain text (*.txt)</source>
        <translation>Testo semplice (*.txt)</translation>
    </message>
    <message>
        <source>Export to</source>
        <translation>Esporta in</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Esporta</translation>
    </message>
    <message>
        <source>Days to export</source>
        <translation>Giorni da esportare</translation>
    </message>
    <message>
        <source>This month</source>
        <translation>Questo mese</translation>
    </message>
    <message>
        <source>This year</source>
        <translation>Quest&apos;anno</translation>
    </message>
    <message>
        <source>Everything</source>
        <translation>Tutto</translation>
    </message>
    <message>
        <source>From… to…</source>
        <translation>Dal… al…</translation>
    </message>
    <message>
        <source>First day</source>
        <translation>Primo giorno</translation>
    </message>
    <message>
        <source>Last day</source>
        <translation>Ultimo giorno</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Formato</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Esporta…</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Apri cartella</translation>
    </message>
    <message>
        <source>This month (%1)</source>
        <translation>Questo mese (%1)</translation>
    </message>
    <message>
        <source>MMMM yyyy</source>
        <translation>MMMM yyyy</translation>
    </message>
    <message>
        <source>This year (%1)</source>
        <translation>Quest&apos;anno (%1)</translation>
    </message>
    <message>
        <source>The first day comes after the last day</source>
        <translation>Il primo giorno viene dopo l&apos;ultimo</translation>
    </message>
    <message>
        <source>1 day</source>
        <translation>1 giorno</translation>
    </message>
    <message>
        <source>%1 days</source>
        <translation>%1 giorni</translation>
    </message>
    <message>
        <source>1 word</source>
        <translation>1 parola</translation>
    </message>
    <message>
        <source>%1 words</source>
        <translation>%1 parole</translation>
    </message>
    <message>
        <source>1 character</source>
        <translation>1 carattere</translation>
    </message>
    <message>
        <source>%1 characters</source>
        <translation>%1 caratteri</translation>
    </message>
    <message>
        <source>Diary</source>
        <translation>Diario</translation>
    </message>
    <message>
        <source>Diary %1</source>
        <translation>Diario %1</translation>
    </message>
    <message>
        <source>Diary %1-%2</source>
        <translation>Diario %1-%2</translation>
    </message>
    <message>
        <source>Diary %1 to %2</source>
        <translation>Diario dal %1 al %2</translation>
    </message>
    <message>
        <source>Counting…</source>
        <translation>Conteggio…</translation>
    </message>
    <message>
        <source>Exported to %1</source>
        <translation>Esportato in %1</translation>
    </message>
    <message>
        <source>Export cancelled</source>
        <translation>Esportazione annullata</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Exporting…</source>
        <translation>Esportazione in corso…</translation>
    </message>
    <message>
        <source>Could not start: the system made no new thread</source>
        <translation>Impossibile avviare: il sistema non ha creato un nuovo thread</translation>
    </message>
</context>
<context>
    <name>FindWindow</name>
    <message>
        <source>in another copy: </source>
        <translation>in un&apos;altra copia: </translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Trova</translation>
    </message>
    <message>
        <source>Text to find</source>
        <translation>Testo da trovare</translation>
    </message>
    <message>
        <source>Days found</source>
        <translation>Giorni trovati</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>Ricerca in corso…</translation>
    </message>
    <message>
        <source>Searching… %1 so far</source>
        <translation>Ricerca in corso… %1 finora</translation>
    </message>
    <message>
        <source>; the search stopped: %1</source>
        <translation>; la ricerca si è interrotta: %1</translation>
    </message>
    <message>
        <source>No day matched</source>
        <translation>Nessun giorno trovato</translation>
    </message>
    <message>
        <source>1 day matched</source>
        <translation>1 giorno trovato</translation>
    </message>
    <message>
        <source>%1 days matched</source>
        <translation>%1 giorni trovati</translation>
    </message>
    <message>
        <source>1 entry could not be read</source>
        <translation>1 annotazione illeggibile</translation>
    </message>
    <message>
        <source>%1 entries could not be read</source>
        <translation>%1 annotazioni illeggibili</translation>
    </message>
    <message>
        <source>1 folder could not be read</source>
        <translation>1 cartella illeggibile</translation>
    </message>
    <message>
        <source>%1 folders could not be read</source>
        <translation>%1 cartelle illeggibili</translation>
    </message>
    <message>
        <source>The search could not start: the system made no new thread</source>
        <translation>Impossibile avviare la ricerca: il sistema non ha creato un nuovo thread</translation>
    </message>
</context>
<context>
    <name>FolderMoveOffer</name>
    <message>
        <source>Moving the entries…</source>
        <translation>Spostamento delle annotazioni…</translation>
    </message>
    <message>
        <source>The entries could not be moved to %1: %2. Nothing was moved; the diary stays in %3.</source>
        <translation>Impossibile spostare le annotazioni in %1: %2. Non è stato spostato nulla; il diario resta in %3.</translation>
    </message>
    <message>
        <source>The diary folder %1 holds entries.

Move them, their earlier versions and their unsaved text to %2?</source>
        <translation>La cartella del diario %1 contiene annotazioni.

Spostarle in %2, con le loro versioni precedenti e il loro testo non salvato?</translation>
    </message>
    <message>
        <source>&amp;Move them</source>
        <translation>&amp;Spostale</translation>
    </message>
    <message>
        <source>&amp;Start empty there</source>
        <translation>&amp;Inizia vuoto</translation>
    </message>
    <message>
        <source>&amp;Leave as it was</source>
        <translation>&amp;Lascia com&apos;era</translation>
    </message>
</context>
<context>
    <name>StorageError</name>
    <message>
        <source>File not found</source>
        <translation>File non trovato</translation>
    </message>
    <message>
        <source>Invalid filename</source>
        <translation>Nome file non valido</translation>
    </message>
    <message>
        <source>Access denied</source>
        <translation>Accesso negato</translation>
    </message>
    <message>
        <source>Disk Full</source>
        <translation>Disco pieno</translation>
    </message>
    <message>
        <source>Unknown Run-Time error : %1</source>
        <translation>Errore di esecuzione sconosciuto: %1</translation>
    </message>
    <message>
        <source>Some folders of the diary could not be read</source>
        <translation>Impossibile leggere alcune cartelle del diario</translation>
    </message>
    <message>
        <source>Access denied (a folder of %1 could not be read)</source>
        <translation>Accesso negato (impossibile leggere una cartella di %1)</translation>
    </message>
    <message>
        <source>Moved, but the old copy could not be removed (%1)</source>
        <translation>Spostato, ma impossibile rimuovere la vecchia copia (%1)</translation>
    </message>
    <message>
        <source>Unable to open file &quot;%1&quot;</source>
        <translation>Impossibile aprire il file «%1»</translation>
    </message>
    <message>
        <source>Stream is not an Icon type</source>
        <translation>Il flusso non è un&apos;icona</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Errore sconosciuto</translation>
    </message>
    <message>
        <source>%1 saved</source>
        <translation>%1 salvato</translation>
    </message>
    <message>
        <source>%1 saved; its earlier text could not be kept as a version</source>
        <translation>%1 salvato; impossibile conservare il testo precedente come versione</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Save</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>minimize to systemtray</source>
        <translation>riduci nell&apos;area di notifica</translation>
    </message>
    <message>
        <source>Diary entry</source>
        <translation>Annotazione del diario</translation>
    </message>
    <message>
        <source>Hide to the notification area</source>
        <translation>Nascondi nell&apos;area di notifica</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Impostazioni</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Diary folder</source>
        <translation>Cartella del diario</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Impostazioni</translation>
    </message>
    <message>
        <source>Form color</source>
        <translation>Colore finestra</translation>
    </message>
    <message>
        <source>Memo color</source>
        <translation>Colore editor</translation>
    </message>
    <message>
        <source>Font color</source>
        <translation>Colore testo</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>Dimensione testo</translation>
    </message>
    <message>
        <source>Location of diary files folder full path with / at the end of line</source>
        <translation>Cartella dei file del diario, percorso completo con / alla fine</translation>
    </message>
    <message>
        <source>about</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Start pagewren minimized in tray</source>
        <translation>Avvia Pagewren ridotto nell&apos;area di notifica</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Scegli...</translation>
    </message>
    <message>
        <source>Choose the diary folder</source>
        <translation>Scegli la cartella del diario</translation>
    </message>
    <message>
        <source>Entries go to %1</source>
        <translation>Le annotazioni vanno in %1</translation>
    </message>
</context>
<context>
    <name>TForm3</name>
    <message>
        <source>Pagewren, a small desktop diary: %1</source>
        <translation>Pagewren, un piccolo diario per il desktop: %1</translation>
    </message>
    <message>
        <source>Written by the Pagewren developers</source>
        <translation>Scritto dagli sviluppatori di Pagewren</translation>
    </message>
    <message>
        <source>Questions and bug reports: the issue tracker on the home page</source>
        <translation>Domande e segnalazioni di errori: il tracker delle segnalazioni sulla pagina principale</translation>
    </message>
    <message>
        <source>Released December 2026</source>
        <translation>Pubblicato a dicembre 2026</translation>
    </message>
    <message>
        <source>Licence: MIT (free to use, change and share)</source>
        <translation>Licenza: MIT (libero da usare, modificare e condividere)</translation>
    </message>
    <message>
        <source>Saving is not automatically so on every change click on save</source>
        <translation>Il salvataggio non è automatico: fai clic su Salva dopo ogni modifica</translation>
    </message>
    <message>
        <source>unsaved text is kept aside, nothing is lost on jumping to another date</source>
        <translation>il testo non salvato viene messo da parte, non si perde nulla passando a un&apos;altra data</translation>
    </message>
    <message>
        <source>be carefull when setting different path to folder</source>
        <translation>attenzione quando cambi il percorso della cartella</translation>
    </message>
    <message>
        <source>don&apos;t forget / at the end of line</source>
        <translation>non dimenticare / alla fine della riga</translation>
    </message>
    <message>
        <source>examples</source>
        <translation>esempi</translation>
    </message>
    <message>
        <source>pagewren_files/    when folder will be subfolder of the folder</source>
        <translation>pagewren_files/    quando la cartella sarà una sottocartella della cartella</translation>
    </message>
    <message>
        <source>pagewren is started in (~/Pagewren from the menu)</source>
        <translation>in cui viene avviato Pagewren (~/Pagewren dal menu)</translation>
    </message>
    <message>
        <source>/home/username/abcd/  this will be full path of abcd folder</source>
        <translation>/home/username/abcd/  questo sarà il percorso completo della cartella abcd</translation>
    </message>
    <message>
        <source>where files will be stored</source>
        <translation>in cui verranno salvati i file</translation>
    </message>
    <message>
        <source>Ctrl+M minimize to tray, Ctrl+S   save</source>
        <translation>Ctrl+M riduci nell&apos;area di notifica, Ctrl+S   salva</translation>
    </message>
    <message>
        <source>all keys: right click in the editor, each action shows its key</source>
        <translation>tutti i tasti: clic destro nell&apos;editor, ogni azione mostra il suo tasto</translation>
    </message>
    <message>
        <source>Pagewren about</source>
        <translation>Informazioni su Pagewren</translation>
    </message>
    <message>
        <source>About Pagewren</source>
        <translation>Informazioni su Pagewren</translation>
    </message>
    <message>
        <source>share</source>
        <translation>Condividi</translation>
    </message>
    <message>
        <source>donate</source>
        <translation>Dona</translation>
    </message>
</context>
<context>
    <name>VersionsWindow</name>
    <message>
        <source>(empty)</source>
        <translation>(vuota)</translation>
    </message>
    <message>
        <source>Earlier versions</source>
        <translation>Versioni precedenti</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Salvata</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Dimensione</translation>
    </message>
    <message>
        <source>First line</source>
        <translation>Prima riga</translation>
    </message>
    <message>
        <source>Text of the chosen version</source>
        <translation>Testo della versione scelta</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Ripristina</translation>
    </message>
    <message>
        <source>Put this text into the editor as unsaved text; Save keeps it</source>
        <translation>Metti questo testo nell&apos;editor come testo non salvato; Salva lo conserva</translation>
    </message>
    <message>
        <source>No earlier versions of %1</source>
        <translation>Nessuna versione precedente di %1</translation>
    </message>
    <message>
        <source>Earlier versions of %1</source>
        <translation>Versioni precedenti di %1</translation>
    </message>
    <message>
        <source>(unreadable)</source>
        <translation>(illeggibile)</translation>
    </message>
    <message>
        <source>1 byte</source>
        <translation>1 byte</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 byte</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
</context>
<context>
    <name>WritingHelp</name>
    <message>
        <source>Print</source>
        <translation>Stampa</translation>
    </message>
    <message>
        <source>1 word</source>
        <translation>1 parola</translation>
    </message>
    <message>
        <source>%1 words</source>
        <translation>%1 parole</translation>
    </message>
    <message>
        <source>Save (Ctrl+S): %1</source>
        <translation>Salva (Ctrl+S): %1</translation>
    </message>
    <message>
        <source>Printed to %1</source>
        <translation>Stampato in %1</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Apri cartella</translation>
    </message>
</context>
<context>
    <name>WrittenFile</name>
    <message>
        <source>in %1</source>
        <translation>in %1</translation>
    </message>
</context>
<context>
    <name>pagewren::CommandTable</name>
    <message>
        <source>Save</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>Discard unsaved text</source>
        <translation>Scarta il testo non salvato</translation>
    </message>
    <message>
        <source>Compare with the other copy...</source>
        <translation>Confronta con l&apos;altra copia...</translation>
    </message>
    <message>
        <source>Find in all entries</source>
        <translation>Trova in tutte le annotazioni</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Oggi</translation>
    </message>
    <message>
        <source>Previous day</source>
        <translation>Giorno precedente</translation>
    </message>
    <message>
        <source>Next day</source>
        <translation>Giorno successivo</translation>
    </message>
    <message>
        <source>Previous month</source>
        <translation>Mese precedente</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Mese successivo</translation>
    </message>
    <message>
        <source>Earlier versions...</source>
        <translation>Versioni precedenti...</translation>
    </message>
    <message>
        <source>Delete entry...</source>
        <translation>Elimina annotazione...</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Esporta…</translation>
    </message>
    <message>
        <source>Print…</source>
        <translation>Stampa…</translation>
    </message>
    <message>
        <source>Hide to the notification area</source>
        <translation>Nascondi nell&apos;area di notifica</translation>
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
        <translation>d MMM yyyy, HH:mm</translation>
    </message>
    <message>
        <source>Unsaved text could not be kept aside (%1): save it to keep it.</source>
        <translation>Impossibile mettere da parte il testo non salvato (%1): salvalo per conservarlo.</translation>
    </message>
    <message>
        <source>Unsaved text could not be kept aside (%1). It is still in the editor: save it or discard it first</source>
        <translation>Impossibile mettere da parte il testo non salvato (%1). È ancora nell&apos;editor: prima salvalo o scartalo</translation>
    </message>
    <message>
        <source>Unsaved text of this day could not be read (%1).</source>
        <translation>Impossibile leggere il testo non salvato di questo giorno (%1).</translation>
    </message>
    <message>
        <source>No saved entry to delete</source>
        <translation>Nessuna annotazione salvata da eliminare</translation>
    </message>
    <message>
        <source>Delete %1?</source>
        <translation>Eliminare %1?</translation>
    </message>
    <message>
        <source> The unsaved text in the editor goes with it.</source>
        <translation> Il testo non salvato nell&apos;editor se ne va con essa.</translation>
    </message>
    <message>
        <source>

The saved entry is kept as an earlier version (Earlier versions, Ctrl+H).</source>
        <translation>

L&apos;annotazione salvata resta come versione precedente (Versioni precedenti, Ctrl+H).</translation>
    </message>
    <message>
        <source>%1 deleted</source>
        <translation>%1 eliminato</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer or by another program; its text is kept unsaved until you save or discard it</source>
        <translation>%1 è stato eliminato su un altro computer o da un altro programma; il suo testo resta non salvato finché non lo salvi o lo scarti</translation>
    </message>
    <message>
        <source>This is %1, not today; its text is not saved.</source>
        <translation>Questo è il %1, non oggi; il suo testo non è salvato.</translation>
    </message>
    <message>
        <source>Another copy exists, from %1</source>
        <translation>Esiste un&apos;altra copia, del %1</translation>
    </message>
    <message>
        <source> (%1 copies in all)</source>
        <translation> (%1 copie in tutto)</translation>
    </message>
    <message>
        <source>Text you set aside on this day is kept</source>
        <translation>Il testo messo da parte in questo giorno è conservato</translation>
    </message>
    <message>
        <source>Your unsaved text of this day is set aside</source>
        <translation>Il tuo testo non salvato di questo giorno è messo da parte</translation>
    </message>
    <message>
        <source>Unsaved text from %1 (not in the diary until you save)</source>
        <translation>Testo non salvato del %1 (non è nel diario finché non salvi)</translation>
    </message>
    <message>
        <source>Unsaved text from %1, typed before the saved entry changed on disk: Save asks which to keep</source>
        <translation>Testo non salvato del %1, scritto prima che l&apos;annotazione salvata cambiasse sul disco: Salva chiederà quale tenere</translation>
    </message>
    <message>
        <source>The saved entry changed on disk since this text was typed: Save asks which to keep</source>
        <translation>L&apos;annotazione salvata è cambiata sul disco da quando è stato scritto questo testo: Salva chiederà quale tenere</translation>
    </message>
    <message>
        <source>%1 changed on disk and could not be read yet; the text shown is the one before</source>
        <translation>%1 è cambiato sul disco e non è stato ancora possibile leggerlo; il testo mostrato è quello di prima</translation>
    </message>
    <message>
        <source>Unsaved text on %1</source>
        <translation>Testo non salvato il %1</translation>
    </message>
    <message>
        <source>Unsaved text on %1 other days</source>
        <translation>Testo non salvato in altri %1 giorni</translation>
    </message>
    <message>
        <source>%1 kept; the other copy is an earlier version now (Ctrl+H)</source>
        <translation>%1 tenuto; l&apos;altra copia ora è una versione precedente (Ctrl+H)</translation>
    </message>
    <message>
        <source>%1 saved; what it replaced is an earlier version (Ctrl+H)</source>
        <translation>%1 salvato; ciò che ha sostituito è una versione precedente (Ctrl+H)</translation>
    </message>
</context>
<context>
    <name>pagewren::SpellChecker</name>
    <message>
        <source>No suggestions</source>
        <translation>Nessun suggerimento</translation>
    </message>
    <message>
        <source>Add to dictionary</source>
        <translation>Aggiungi al dizionario</translation>
    </message>
    <message>
        <source>No spelling dictionary for %1: install %2</source>
        <translation>Nessun dizionario ortografico per %1: installa %2</translation>
    </message>
    <message>
        <source>No spelling dictionary installed: install %1 or your language&apos;s hunspell package</source>
        <translation>Nessun dizionario ortografico installato: installa %1 o il pacchetto hunspell della tua lingua</translation>
    </message>
    <message>
        <source>No spelling: the system sets no language (%1); choose one</source>
        <translation>Nessun controllo ortografico: il sistema non imposta una lingua (%1); scegline una</translation>
    </message>
    <message>
        <source>Spelling language</source>
        <translation>Lingua del controllo ortografico</translation>
    </message>
    <message>
        <source>No dictionary installed</source>
        <translation>Nessun dizionario installato</translation>
    </message>
</context>
<context>
    <name>pagewren::TrayMenu</name>
    <message>
        <source>Hide Pagewren</source>
        <translation>Nascondi Pagewren</translation>
    </message>
    <message>
        <source>Show Pagewren</source>
        <translation>Mostra Pagewren</translation>
    </message>
    <message>
        <source>Find...</source>
        <translation>Trova...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Esci</translation>
    </message>
</context>
</TS>
