<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>ConflictWindow</name>
    <message>
        <source>Two copies of one day</source>
        <translation>Zwei Kopien eines Tages</translation>
    </message>
    <message>
        <source>This day&apos;s entry</source>
        <translation>Eintrag dieses Tages</translation>
    </message>
    <message>
        <source>The other copy</source>
        <translation>Die andere Kopie</translation>
    </message>
    <message>
        <source>Keep &amp;this one</source>
        <translation>&amp;Diesen behalten</translation>
    </message>
    <message>
        <source>The entry stays as it is; the other copy becomes an earlier version (Ctrl+H)</source>
        <translation>Der Eintrag bleibt, wie er ist; die andere Kopie wird zu einer früheren Version (Strg+H)</translation>
    </message>
    <message>
        <source>Keep the &amp;other</source>
        <translation>&amp;Andere behalten</translation>
    </message>
    <message>
        <source>The other copy&apos;s text becomes the entry; the entry&apos;s text becomes an earlier version</source>
        <translation>Der Text der anderen Kopie wird zum Eintrag; der Text des Eintrags wird zu einer früheren Version</translation>
    </message>
    <message>
        <source>Keep &amp;both</source>
        <translation>&amp;Beide behalten</translation>
    </message>
    <message>
        <source>The entry holds both texts, this one first, then the other</source>
        <translation>Der Eintrag enthält beide Texte, zuerst diesen, dann den anderen</translation>
    </message>
    <message>
        <source>Two copies of %1</source>
        <translation>Zwei Kopien von %1</translation>
    </message>
    <message>
        <source>This day&apos;s entry: none</source>
        <translation>Eintrag dieses Tages: keiner</translation>
    </message>
    <message>
        <source>This day&apos;s entry, saved %1</source>
        <translation>Eintrag dieses Tages, gespeichert %1</translation>
    </message>
    <message>
        <source>The other copy, saved %1</source>
        <translation>Die andere Kopie, gespeichert %1</translation>
    </message>
    <message>
        <source> (1 of %1)</source>
        <translation> (1 von %1)</translation>
    </message>
    <message>
        <source>
It changed on disk meanwhile: compare again</source>
        <translation>
Er wurde inzwischen auf dem Datenträger geändert: bitte erneut vergleichen</translation>
    </message>
</context>
<context>
    <name>DayView</name>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Zeigen</translation>
    </message>
    <message>
        <source>Go to today</source>
        <translation>Zu heute</translation>
    </message>
    <message>
        <source>Show it</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>Vergleichen</translation>
    </message>
    <message>
        <source>Delete entry</source>
        <translation>Eintrag löschen</translation>
    </message>
    <message>
        <source>%1 was changed on disk after it was loaded, by another program or another diary.

Overwrite it with the text in the editor, or load the file&apos;s text? Your text is kept as unsaved text either way.</source>
        <translation>%1 wurde nach dem Laden auf dem Datenträger geändert, von einem anderen Programm oder einem anderen Tagebuch.

Mit dem Text im Editor überschreiben oder den Text der Datei laden? Ihr Text bleibt in beiden Fällen als ungespeicherter Text erhalten.</translation>
    </message>
    <message>
        <source>&amp;Overwrite</source>
        <translation>Ü&amp;berschreiben</translation>
    </message>
    <message>
        <source>&amp;Load the file&apos;s text</source>
        <translation>Text der &amp;Datei laden</translation>
    </message>
    <message>
        <source>%1 was deleted on disk after it was loaded, by another program or another diary.

Save it again with the text in the editor, or keep it deleted? Your text is kept as unsaved text either way.</source>
        <translation>%1 wurde nach dem Laden auf dem Datenträger gelöscht, von einem anderen Programm oder einem anderen Tagebuch.

Mit dem Text im Editor erneut speichern oder gelöscht lassen? Ihr Text bleibt in beiden Fällen als ungespeicherter Text erhalten.</translation>
    </message>
    <message>
        <source>&amp;Save it again</source>
        <translation>Erneut &amp;speichern</translation>
    </message>
    <message>
        <source>&amp;Keep it deleted</source>
        <translation>Gelöscht &amp;lassen</translation>
    </message>
</context>
<context>
    <name>DiaryCalendar</name>
    <message>
        <source>Entry date</source>
        <translation>Datum des Eintrags</translation>
    </message>
    <message>
        <source>Previous month</source>
        <translation>Vorheriger Monat</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Nächster Monat</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Heute</translation>
    </message>
    <message>
        <source>Today (Alt+Home)</source>
        <translation>Heute (Alt+Pos1)</translation>
    </message>
</context>
<context>
    <name>DiaryDocument</name>
    <message>
        <source>dddd, d MMMM yyyy</source>
        <translation>dddd, d. MMMM yyyy</translation>
    </message>
    <message>
        <source>d MMMM yyyy</source>
        <translation>d. MMMM yyyy</translation>
    </message>
    <message>
        <source>Diary, %1</source>
        <translation>Tagebuch, %1</translation>
    </message>
    <message>
        <source>Diary, %1 to %2</source>
        <translation>Tagebuch, %1 bis %2</translation>
    </message>
</context>
<context>
    <name>ErrorReport</name>
    <message>
        <source>Press OK to ignore and risk data corruption.
Press Cancel to kill the program.</source>
        <translation>OK ignoriert den Fehler und riskiert beschädigte Daten.
Abbrechen beendet das Programm sofort.</translation>
    </message>
</context>
<context>
    <name>ExportWindow</name>
    <message>
        <source>No entries in this range</source>
        <translation>Keine Einträge in diesem Zeitraum</translation>
    </message>
    <message>
        <source>PDF document (*.pdf)</source>
        <translation>PDF-Dokument (*.pdf)</translation>
    </message>
    <message>
        <source>Web page (*.html)</source>
        <translation>Webseite (*.html)</translation>
    </message>
    <message>
        <source>Plain text (*.txt)</source>
        <translation>Reiner Text (*.txt)</translation>
    </message>
    <message>
        <source>Export to</source>
        <translation>Exportieren nach</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Days to export</source>
        <translation>Zu exportierende Tage</translation>
    </message>
    <message>
        <source>This month</source>
        <translation>Dieser Monat</translation>
    </message>
    <message>
        <source>This year</source>
        <translation>Dieses Jahr</translation>
    </message>
    <message>
        <source>Everything</source>
        <translation>Alles</translation>
    </message>
    <message>
        <source>From… to…</source>
        <translation>Von… bis…</translation>
    </message>
    <message>
        <source>First day</source>
        <translation>Erster Tag</translation>
    </message>
    <message>
        <source>Last day</source>
        <translation>Letzter Tag</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Exportieren…</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>This month (%1)</source>
        <translation>Dieser Monat (%1)</translation>
    </message>
    <message>
        <source>MMMM yyyy</source>
        <translation>MMMM yyyy</translation>
    </message>
    <message>
        <source>This year (%1)</source>
        <translation>Dieses Jahr (%1)</translation>
    </message>
    <message>
        <source>The first day comes after the last day</source>
        <translation>Der erste Tag liegt nach dem letzten Tag</translation>
    </message>
    <message>
        <source>1 day</source>
        <translation>1 Tag</translation>
    </message>
    <message>
        <source>%1 days</source>
        <translation>%1 Tage</translation>
    </message>
    <message>
        <source>1 word</source>
        <translation>1 Wort</translation>
    </message>
    <message>
        <source>%1 words</source>
        <translation>%1 Wörter</translation>
    </message>
    <message>
        <source>1 character</source>
        <translation>1 Zeichen</translation>
    </message>
    <message>
        <source>%1 characters</source>
        <translation>%1 Zeichen</translation>
    </message>
    <message>
        <source>Diary</source>
        <translation>Tagebuch</translation>
    </message>
    <message>
        <source>Diary %1</source>
        <translation>Tagebuch %1</translation>
    </message>
    <message>
        <source>Diary %1-%2</source>
        <translation>Tagebuch %1-%2</translation>
    </message>
    <message>
        <source>Diary %1 to %2</source>
        <translation>Tagebuch %1 bis %2</translation>
    </message>
    <message>
        <source>Counting…</source>
        <translation>Zählen…</translation>
    </message>
    <message>
        <source>Exported to %1</source>
        <translation>Exportiert nach %1</translation>
    </message>
    <message>
        <source>Export cancelled</source>
        <translation>Export abgebrochen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Exporting…</source>
        <translation>Exportieren…</translation>
    </message>
    <message>
        <source>Could not start: the system made no new thread</source>
        <translation>Konnte nicht starten: Das System hat keinen neuen Thread erzeugt</translation>
    </message>
</context>
<context>
    <name>FindWindow</name>
    <message>
        <source>in another copy: </source>
        <translation>in einer anderen Kopie: </translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Text to find</source>
        <translation>Zu suchender Text</translation>
    </message>
    <message>
        <source>Days found</source>
        <translation>Gefundene Tage</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>Suche läuft…</translation>
    </message>
    <message>
        <source>Searching… %1 so far</source>
        <translation>Suche läuft… bisher %1</translation>
    </message>
    <message>
        <source>; the search stopped: %1</source>
        <translation>; die Suche brach ab: %1</translation>
    </message>
    <message>
        <source>No day matched</source>
        <translation>Kein Tag gefunden</translation>
    </message>
    <message>
        <source>1 day matched</source>
        <translation>1 Tag gefunden</translation>
    </message>
    <message>
        <source>%1 days matched</source>
        <translation>%1 Tage gefunden</translation>
    </message>
    <message>
        <source>1 entry could not be read</source>
        <translation>1 Eintrag war nicht lesbar</translation>
    </message>
    <message>
        <source>%1 entries could not be read</source>
        <translation>%1 Einträge waren nicht lesbar</translation>
    </message>
    <message>
        <source>1 folder could not be read</source>
        <translation>1 Ordner war nicht lesbar</translation>
    </message>
    <message>
        <source>%1 folders could not be read</source>
        <translation>%1 Ordner waren nicht lesbar</translation>
    </message>
    <message>
        <source>The search could not start: the system made no new thread</source>
        <translation>Die Suche konnte nicht starten: Das System hat keinen neuen Thread erzeugt</translation>
    </message>
</context>
<context>
    <name>FolderMoveOffer</name>
    <message>
        <source>Moving the entries…</source>
        <translation>Einträge werden verschoben…</translation>
    </message>
    <message>
        <source>The entries could not be moved to %1: %2. Nothing was moved; the diary stays in %3.</source>
        <translation>Die Einträge konnten nicht nach %1 verschoben werden: %2. Es wurde nichts verschoben; das Tagebuch bleibt in %3.</translation>
    </message>
    <message>
        <source>The diary folder %1 holds entries.

Move them, their earlier versions and their unsaved text to %2?</source>
        <translation>Der Tagebuchordner %1 enthält Einträge.

Sollen sie mit ihren früheren Versionen und ihrem ungespeicherten Text nach %2 verschoben werden?</translation>
    </message>
    <message>
        <source>&amp;Move them</source>
        <translation>&amp;Verschieben</translation>
    </message>
    <message>
        <source>&amp;Start empty there</source>
        <translation>&amp;Leer beginnen</translation>
    </message>
    <message>
        <source>&amp;Leave as it was</source>
        <translation>&amp;Nichts ändern</translation>
    </message>
</context>
<context>
    <name>StorageError</name>
    <message>
        <source>File not found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>Invalid filename</source>
        <translation>Ungültiger Dateiname</translation>
    </message>
    <message>
        <source>Access denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>Disk Full</source>
        <translation>Datenträger voll</translation>
    </message>
    <message>
        <source>Unknown Run-Time error : %1</source>
        <translation>Unbekannter Laufzeitfehler: %1</translation>
    </message>
    <message>
        <source>Some folders of the diary could not be read</source>
        <translation>Einige Ordner des Tagebuchs waren nicht lesbar</translation>
    </message>
    <message>
        <source>Access denied (a folder of %1 could not be read)</source>
        <translation>Zugriff verweigert (ein Ordner von %1 war nicht lesbar)</translation>
    </message>
    <message>
        <source>Moved, but the old copy could not be removed (%1)</source>
        <translation>Verschoben, aber die alte Kopie ließ sich nicht entfernen (%1)</translation>
    </message>
    <message>
        <source>Unable to open file &quot;%1&quot;</source>
        <translation>Datei „%1“ kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Stream is not an Icon type</source>
        <translation>Der Datenstrom ist kein Symbol</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>%1 saved</source>
        <translation>%1 gespeichert</translation>
    </message>
    <message>
        <source>%1 saved; its earlier text could not be kept as a version</source>
        <translation>%1 gespeichert; der vorige Text konnte nicht als Version erhalten bleiben</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>minimize to systemtray</source>
        <translation>in den Infobereich minimieren</translation>
    </message>
    <message>
        <source>Diary entry</source>
        <translation>Tagebucheintrag</translation>
    </message>
    <message>
        <source>Hide to the notification area</source>
        <translation>In den Infobereich ausblenden</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Diary folder</source>
        <translation>Tagebuchordner</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Form color</source>
        <translation>Fensterfarbe</translation>
    </message>
    <message>
        <source>Memo color</source>
        <translation>Textfeldfarbe</translation>
    </message>
    <message>
        <source>Font color</source>
        <translation>Schriftfarbe</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>Schriftgröße</translation>
    </message>
    <message>
        <source>Location of diary files folder full path with / at the end of line</source>
        <translation>Ordner der Tagebuchdateien, voller Pfad mit / am Ende</translation>
    </message>
    <message>
        <source>about</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Start pagewren minimized in tray</source>
        <translation>Pagewren minimiert im Infobereich starten</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Wählen...</translation>
    </message>
    <message>
        <source>Choose the diary folder</source>
        <translation>Tagebuchordner wählen</translation>
    </message>
    <message>
        <source>Entries go to %1</source>
        <translation>Einträge kommen nach %1</translation>
    </message>
</context>
<context>
    <name>TForm3</name>
    <message>
        <source>Pagewren, a small desktop diary: %1</source>
        <translation>Pagewren, ein kleines Tagebuch für den Desktop: %1</translation>
    </message>
    <message>
        <source>Written by the Pagewren developers</source>
        <translation>Geschrieben von den Pagewren-Entwicklern</translation>
    </message>
    <message>
        <source>Questions and bug reports: the issue tracker on the home page</source>
        <translation>Fragen und Fehlerberichte: der Issue-Tracker auf der Homepage</translation>
    </message>
    <message>
        <source>Released December 2026</source>
        <translation>Veröffentlicht im Dezember 2026</translation>
    </message>
    <message>
        <source>Licence: MIT (free to use, change and share)</source>
        <translation>Lizenz: MIT (frei zu nutzen, zu ändern und weiterzugeben)</translation>
    </message>
    <message>
        <source>Saving is not automatically so on every change click on save</source>
        <translation>Es wird nicht automatisch gespeichert: nach jeder Änderung auf Speichern klicken</translation>
    </message>
    <message>
        <source>unsaved text is kept aside, nothing is lost on jumping to another date</source>
        <translation>ungespeicherter Text wird beiseitegelegt, beim Wechsel zu einem anderen Datum geht nichts verloren</translation>
    </message>
    <message>
        <source>be carefull when setting different path to folder</source>
        <translation>Vorsicht beim Ändern des Ordnerpfads</translation>
    </message>
    <message>
        <source>don&apos;t forget / at the end of line</source>
        <translation>das / am Zeilenende nicht vergessen</translation>
    </message>
    <message>
        <source>examples</source>
        <translation>Beispiele</translation>
    </message>
    <message>
        <source>pagewren_files/    when folder will be subfolder of the folder</source>
        <translation>pagewren_files/    wenn der Ordner ein Unterordner des Ordners sein soll,</translation>
    </message>
    <message>
        <source>pagewren is started in (~/Pagewren from the menu)</source>
        <translation>in dem Pagewren gestartet wird (~/Pagewren aus dem Menü)</translation>
    </message>
    <message>
        <source>/home/username/abcd/  this will be full path of abcd folder</source>
        <translation>/home/username/abcd/  das ist der volle Pfad des Ordners abcd,</translation>
    </message>
    <message>
        <source>where files will be stored</source>
        <translation>in dem die Dateien gespeichert werden</translation>
    </message>
    <message>
        <source>Ctrl+M minimize to tray, Ctrl+S   save</source>
        <translation>Strg+M in den Infobereich minimieren, Strg+S   speichern</translation>
    </message>
    <message>
        <source>all keys: right click in the editor, each action shows its key</source>
        <translation>alle Tasten: Rechtsklick in den Editor, jede Aktion zeigt ihre Taste</translation>
    </message>
    <message>
        <source>Pagewren about</source>
        <translation>Über Pagewren</translation>
    </message>
    <message>
        <source>About Pagewren</source>
        <translation>Über Pagewren</translation>
    </message>
    <message>
        <source>share</source>
        <translation>Teilen</translation>
    </message>
    <message>
        <source>donate</source>
        <translation>Spenden</translation>
    </message>
</context>
<context>
    <name>VersionsWindow</name>
    <message>
        <source>(empty)</source>
        <translation>(leer)</translation>
    </message>
    <message>
        <source>Earlier versions</source>
        <translation>Frühere Versionen</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Gespeichert</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>First line</source>
        <translation>Erste Zeile</translation>
    </message>
    <message>
        <source>Text of the chosen version</source>
        <translation>Text der gewählten Version</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Put this text into the editor as unsaved text; Save keeps it</source>
        <translation>Diesen Text als ungespeicherten Text in den Editor übernehmen; Speichern behält ihn</translation>
    </message>
    <message>
        <source>No earlier versions of %1</source>
        <translation>Keine früheren Versionen von %1</translation>
    </message>
    <message>
        <source>Earlier versions of %1</source>
        <translation>Frühere Versionen von %1</translation>
    </message>
    <message>
        <source>(unreadable)</source>
        <translation>(nicht lesbar)</translation>
    </message>
    <message>
        <source>1 byte</source>
        <translation>1 Byte</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Bytes</translation>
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
        <translation>Drucken</translation>
    </message>
    <message>
        <source>1 word</source>
        <translation>1 Wort</translation>
    </message>
    <message>
        <source>%1 words</source>
        <translation>%1 Wörter</translation>
    </message>
    <message>
        <source>Save (Ctrl+S): %1</source>
        <translation>Speichern (Strg+S): %1</translation>
    </message>
    <message>
        <source>Printed to %1</source>
        <translation>Gedruckt in %1</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Ordner öffnen</translation>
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
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Discard unsaved text</source>
        <translation>Ungespeicherten Text verwerfen</translation>
    </message>
    <message>
        <source>Compare with the other copy...</source>
        <translation>Mit der anderen Kopie vergleichen...</translation>
    </message>
    <message>
        <source>Find in all entries</source>
        <translation>In allen Einträgen suchen</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Heute</translation>
    </message>
    <message>
        <source>Previous day</source>
        <translation>Vorheriger Tag</translation>
    </message>
    <message>
        <source>Next day</source>
        <translation>Nächster Tag</translation>
    </message>
    <message>
        <source>Previous month</source>
        <translation>Vorheriger Monat</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Nächster Monat</translation>
    </message>
    <message>
        <source>Earlier versions...</source>
        <translation>Frühere Versionen...</translation>
    </message>
    <message>
        <source>Delete entry...</source>
        <translation>Eintrag löschen...</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Exportieren…</translation>
    </message>
    <message>
        <source>Print…</source>
        <translation>Drucken…</translation>
    </message>
    <message>
        <source>Hide to the notification area</source>
        <translation>In den Infobereich ausblenden</translation>
    </message>
</context>
<context>
    <name>pagewren::ShownDay</name>
    <message>
        <source>d MMM yyyy</source>
        <comment>date in a notice</comment>
        <translation>d. MMM yyyy</translation>
    </message>
    <message>
        <source>d MMM yyyy HH:mm</source>
        <comment>date and time in a notice</comment>
        <translation>d. MMM yyyy, HH:mm</translation>
    </message>
    <message>
        <source>Unsaved text could not be kept aside (%1): save it to keep it.</source>
        <translation>Ungespeicherter Text konnte nicht beiseitegelegt werden (%1): Speichern Sie ihn, um ihn zu behalten.</translation>
    </message>
    <message>
        <source>Unsaved text could not be kept aside (%1). It is still in the editor: save it or discard it first</source>
        <translation>Ungespeicherter Text konnte nicht beiseitegelegt werden (%1). Er steht noch im Editor: Speichern oder verwerfen Sie ihn zuerst</translation>
    </message>
    <message>
        <source>Unsaved text of this day could not be read (%1).</source>
        <translation>Ungespeicherter Text dieses Tages war nicht lesbar (%1).</translation>
    </message>
    <message>
        <source>No saved entry to delete</source>
        <translation>Kein gespeicherter Eintrag zum Löschen</translation>
    </message>
    <message>
        <source>Delete %1?</source>
        <translation>%1 löschen?</translation>
    </message>
    <message>
        <source> The unsaved text in the editor goes with it.</source>
        <translation> Der ungespeicherte Text im Editor geht mit.</translation>
    </message>
    <message>
        <source>

The saved entry is kept as an earlier version (Earlier versions, Ctrl+H).</source>
        <translation>

Der gespeicherte Eintrag bleibt als frühere Version erhalten (Frühere Versionen, Strg+H).</translation>
    </message>
    <message>
        <source>%1 deleted</source>
        <translation>%1 gelöscht</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer or by another program; its text is kept unsaved until you save or discard it</source>
        <translation>%1 wurde auf einem anderen Computer oder von einem anderen Programm gelöscht; sein Text bleibt ungespeichert erhalten, bis Sie ihn speichern oder verwerfen</translation>
    </message>
    <message>
        <source>This is %1, not today; its text is not saved.</source>
        <translation>Dies ist der %1, nicht heute; sein Text ist nicht gespeichert.</translation>
    </message>
    <message>
        <source>Another copy exists, from %1</source>
        <translation>Es gibt eine andere Kopie, vom %1</translation>
    </message>
    <message>
        <source> (%1 copies in all)</source>
        <translation> (insgesamt %1 Kopien)</translation>
    </message>
    <message>
        <source>Text you set aside on this day is kept</source>
        <translation>Text, den Sie an diesem Tag beiseitegelegt haben, ist erhalten</translation>
    </message>
    <message>
        <source>Your unsaved text of this day is set aside</source>
        <translation>Ihr ungespeicherter Text dieses Tages liegt beiseite</translation>
    </message>
    <message>
        <source>Unsaved text from %1 (not in the diary until you save)</source>
        <translation>Ungespeicherter Text vom %1 (erst nach dem Speichern im Tagebuch)</translation>
    </message>
    <message>
        <source>Unsaved text from %1, typed before the saved entry changed on disk: Save asks which to keep</source>
        <translation>Ungespeicherter Text vom %1, geschrieben, bevor sich der gespeicherte Eintrag auf dem Datenträger änderte: Speichern fragt, was bleibt</translation>
    </message>
    <message>
        <source>The saved entry changed on disk since this text was typed: Save asks which to keep</source>
        <translation>Der gespeicherte Eintrag hat sich auf dem Datenträger geändert, seit dieser Text geschrieben wurde: Speichern fragt, was bleibt</translation>
    </message>
    <message>
        <source>%1 changed on disk and could not be read yet; the text shown is the one before</source>
        <translation>%1 hat sich auf dem Datenträger geändert und war noch nicht lesbar; angezeigt wird der vorige Text</translation>
    </message>
    <message>
        <source>Unsaved text on %1</source>
        <translation>Ungespeicherter Text am %1</translation>
    </message>
    <message>
        <source>Unsaved text on %1 other days</source>
        <translation>Ungespeicherter Text an %1 anderen Tagen</translation>
    </message>
    <message>
        <source>%1 kept; the other copy is an earlier version now (Ctrl+H)</source>
        <translation>%1 behalten; die andere Kopie ist jetzt eine frühere Version (Strg+H)</translation>
    </message>
    <message>
        <source>%1 saved; what it replaced is an earlier version (Ctrl+H)</source>
        <translation>%1 gespeichert; das Ersetzte ist eine frühere Version (Strg+H)</translation>
    </message>
</context>
<context>
    <name>pagewren::SpellChecker</name>
    <message>
        <source>No suggestions</source>
        <translation>Keine Vorschläge</translation>
    </message>
    <message>
        <source>Add to dictionary</source>
        <translation>Zum Wörterbuch hinzufügen</translation>
    </message>
    <message>
        <source>No spelling dictionary for %1: install %2</source>
        <translation>Kein Rechtschreibwörterbuch für %1: %2 installieren</translation>
    </message>
    <message>
        <source>No spelling dictionary installed: install %1 or your language&apos;s hunspell package</source>
        <translation>Kein Rechtschreibwörterbuch installiert: %1 oder das hunspell-Paket Ihrer Sprache installieren</translation>
    </message>
    <message>
        <source>No spelling: the system sets no language (%1); choose one</source>
        <translation>Keine Rechtschreibprüfung: Das System legt keine Sprache fest (%1); wählen Sie eine</translation>
    </message>
    <message>
        <source>Spelling language</source>
        <translation>Sprache der Rechtschreibprüfung</translation>
    </message>
    <message>
        <source>No dictionary installed</source>
        <translation>Kein Wörterbuch installiert</translation>
    </message>
</context>
<context>
    <name>pagewren::TrayMenu</name>
    <message>
        <source>Hide Pagewren</source>
        <translation>Pagewren ausblenden</translation>
    </message>
    <message>
        <source>Show Pagewren</source>
        <translation>Pagewren anzeigen</translation>
    </message>
    <message>
        <source>Find...</source>
        <translation>Suchen...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
</context>
</TS>
