<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>ConflictWindow</name>
    <message>
        <source>Two copies of one day</source>
        <translation>Dos copias de un mismo día</translation>
    </message>
    <message>
        <source>This day&apos;s entry</source>
        <translation>Entrada de este día</translation>
    </message>
    <message>
        <source>The other copy</source>
        <translation>La otra copia</translation>
    </message>
    <message>
        <source>Keep &amp;this one</source>
        <translation>Conservar &amp;esta</translation>
    </message>
    <message>
        <source>The entry stays as it is; the other copy becomes an earlier version (Ctrl+H)</source>
        <translation>La entrada queda como está; la otra copia pasa a ser una versión anterior (Ctrl+H)</translation>
    </message>
    <message>
        <source>Keep the &amp;other</source>
        <translation>Conservar la &amp;otra</translation>
    </message>
    <message>
        <source>The other copy&apos;s text becomes the entry; the entry&apos;s text becomes an earlier version</source>
        <translation>El texto de la otra copia pasa a ser la entrada; el texto de la entrada pasa a ser una versión anterior</translation>
    </message>
    <message>
        <source>Keep &amp;both</source>
        <translation>Conservar &amp;ambas</translation>
    </message>
    <message>
        <source>The entry holds both texts, this one first, then the other</source>
        <translation>La entrada contiene ambos textos, primero este y luego el otro</translation>
    </message>
    <message>
        <source>Two copies of %1</source>
        <translation>Dos copias de %1</translation>
    </message>
    <message>
        <source>This day&apos;s entry: none</source>
        <translation>Entrada de este día: ninguna</translation>
    </message>
    <message>
        <source>This day&apos;s entry, saved %1</source>
        <translation>Entrada de este día, guardada el %1</translation>
    </message>
    <message>
        <source>The other copy, saved %1</source>
        <translation>La otra copia, guardada el %1</translation>
    </message>
    <message>
        <source> (1 of %1)</source>
        <translation> (1 de %1)</translation>
    </message>
    <message>
        <source>
It changed on disk meanwhile: compare again</source>
        <translation>
Ha cambiado en el disco mientras tanto: compare de nuevo</translation>
    </message>
</context>
<context>
    <name>DayView</name>
    <message>
        <source>Discard</source>
        <translation>Descartar</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Mostrar</translation>
    </message>
    <message>
        <source>Go to today</source>
        <translation>Ir a hoy</translation>
    </message>
    <message>
        <source>Show it</source>
        <translation>Mostrarlo</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>Comparar</translation>
    </message>
    <message>
        <source>Delete entry</source>
        <translation>Eliminar entrada</translation>
    </message>
    <message>
        <source>%1 was changed on disk after it was loaded, by another program or another diary.

Overwrite it with the text in the editor, or load the file&apos;s text? Your text is kept as unsaved text either way.</source>
        <translation>%1 se modificó en el disco después de cargarse, por otro programa u otro diario.

¿Sobrescribirlo con el texto del editor o cargar el texto del archivo? Su texto se conserva como texto sin guardar en ambos casos.</translation>
    </message>
    <message>
        <source>&amp;Overwrite</source>
        <translation>&amp;Sobrescribir</translation>
    </message>
    <message>
        <source>&amp;Load the file&apos;s text</source>
        <translation>Cargar el texto del &amp;archivo</translation>
    </message>
    <message>
        <source>%1 was deleted on disk after it was loaded, by another program or another diary.

Save it again with the text in the editor, or keep it deleted? Your text is kept as unsaved text either way.</source>
        <translation>%1 se eliminó del disco después de cargarse, por otro programa u otro diario.

¿Guardarlo de nuevo con el texto del editor o dejarlo eliminado? Su texto se conserva como texto sin guardar en ambos casos.</translation>
    </message>
    <message>
        <source>&amp;Save it again</source>
        <translation>&amp;Guardarlo de nuevo</translation>
    </message>
    <message>
        <source>&amp;Keep it deleted</source>
        <translation>&amp;Dejarlo eliminado</translation>
    </message>
</context>
<context>
    <name>DiaryCalendar</name>
    <message>
        <source>Entry date</source>
        <translation>Fecha de la entrada</translation>
    </message>
    <message>
        <source>Previous month</source>
        <translation>Mes anterior</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Mes siguiente</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Hoy</translation>
    </message>
    <message>
        <source>Today (Alt+Home)</source>
        <translation>Hoy (Alt+Inicio)</translation>
    </message>
</context>
<context>
    <name>DiaryDocument</name>
    <message>
        <source>dddd, d MMMM yyyy</source>
        <translation>dddd, d &apos;de&apos; MMMM &apos;de&apos; yyyy</translation>
    </message>
    <message>
        <source>d MMMM yyyy</source>
        <translation>d &apos;de&apos; MMMM &apos;de&apos; yyyy</translation>
    </message>
    <message>
        <source>Diary, %1</source>
        <translation>Diario, %1</translation>
    </message>
    <message>
        <source>Diary, %1 to %2</source>
        <translation>Diario, del %1 al %2</translation>
    </message>
</context>
<context>
    <name>ErrorReport</name>
    <message>
        <source>Press OK to ignore and risk data corruption.
Press Cancel to kill the program.</source>
        <translation>Aceptar ignora el error, con riesgo de dañar datos.
Cancelar cierra el programa de inmediato.</translation>
    </message>
</context>
<context>
    <name>ExportWindow</name>
    <message>
        <source>No entries in this range</source>
        <translation>No hay entradas en este intervalo</translation>
    </message>
    <message>
        <source>PDF document (*.pdf)</source>
        <translation>Documento PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Web page (*.html)</source>
        <translation>Página web (*.html)</translation>
    </message>
    <message>
        <source>Plain text (*.txt)</source>
        <translation>Texto sin formato (*.txt)</translation>
    </message>
    <message>
        <source>Export to</source>
        <translation>Exportar a</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>Days to export</source>
        <translation>Días que exportar</translation>
    </message>
    <message>
        <source>This month</source>
        <translation>Este mes</translation>
    </message>
    <message>
        <source>This year</source>
        <translation>Este año</translation>
    </message>
    <message>
        <source>Everything</source>
        <translation>Todo</translation>
    </message>
    <message>
        <source>From… to…</source>
        <translation>Del… al…</translation>
    </message>
    <message>
        <source>First day</source>
        <translation>Primer día</translation>
    </message>
    <message>
        <source>Last day</source>
        <translation>Último día</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Formato</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Exportar…</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Abrir carpeta</translation>
    </message>
    <message>
        <source>This month (%1)</source>
        <translation>Este mes (%1)</translation>
    </message>
    <message>
        <source>MMMM yyyy</source>
        <translation>MMMM &apos;de&apos; yyyy</translation>
    </message>
    <message>
        <source>This year (%1)</source>
        <translation>Este año (%1)</translation>
    </message>
    <message>
        <source>The first day comes after the last day</source>
        <translation>El primer día es posterior al último</translation>
    </message>
    <message>
        <source>1 day</source>
        <translation>1 día</translation>
    </message>
    <message>
        <source>%1 days</source>
        <translation>%1 días</translation>
    </message>
    <message>
        <source>1 word</source>
        <translation>1 palabra</translation>
    </message>
    <message>
        <source>%1 words</source>
        <translation>%1 palabras</translation>
    </message>
    <message>
        <source>1 character</source>
        <translation>1 carácter</translation>
    </message>
    <message>
        <source>%1 characters</source>
        <translation>%1 caracteres</translation>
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
        <translation>Diario del %1 al %2</translation>
    </message>
    <message>
        <source>Counting…</source>
        <translation>Contando…</translation>
    </message>
    <message>
        <source>Exported to %1</source>
        <translation>Exportado a %1</translation>
    </message>
    <message>
        <source>Export cancelled</source>
        <translation>Exportación cancelada</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Exporting…</source>
        <translation>Exportando…</translation>
    </message>
    <message>
        <source>Could not start: the system made no new thread</source>
        <translation>No se pudo iniciar: el sistema no creó un hilo nuevo</translation>
    </message>
</context>
<context>
    <name>FindWindow</name>
    <message>
        <source>in another copy: </source>
        <translation>en otra copia: </translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Text to find</source>
        <translation>Texto que buscar</translation>
    </message>
    <message>
        <source>Days found</source>
        <translation>Días encontrados</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>Buscando…</translation>
    </message>
    <message>
        <source>Searching… %1 so far</source>
        <translation>Buscando… %1 hasta ahora</translation>
    </message>
    <message>
        <source>; the search stopped: %1</source>
        <translation>; la búsqueda se detuvo: %1</translation>
    </message>
    <message>
        <source>No day matched</source>
        <translation>Ningún día coincide</translation>
    </message>
    <message>
        <source>1 day matched</source>
        <translation>1 día coincide</translation>
    </message>
    <message>
        <source>%1 days matched</source>
        <translation>%1 días coinciden</translation>
    </message>
    <message>
        <source>1 entry could not be read</source>
        <translation>1 entrada no se pudo leer</translation>
    </message>
    <message>
        <source>%1 entries could not be read</source>
        <translation>%1 entradas no se pudieron leer</translation>
    </message>
    <message>
        <source>1 folder could not be read</source>
        <translation>1 carpeta no se pudo leer</translation>
    </message>
    <message>
        <source>%1 folders could not be read</source>
        <translation>%1 carpetas no se pudieron leer</translation>
    </message>
    <message>
        <source>The search could not start: the system made no new thread</source>
        <translation>La búsqueda no pudo empezar: el sistema no creó un hilo nuevo</translation>
    </message>
</context>
<context>
    <name>FolderMoveOffer</name>
    <message>
        <source>Moving the entries…</source>
        <translation>Moviendo las entradas…</translation>
    </message>
    <message>
        <source>The entries could not be moved to %1: %2. Nothing was moved; the diary stays in %3.</source>
        <translation>Las entradas no se pudieron mover a %1: %2. No se movió nada; el diario sigue en %3.</translation>
    </message>
    <message>
        <source>The diary folder %1 holds entries.

Move them, their earlier versions and their unsaved text to %2?</source>
        <translation>La carpeta del diario %1 contiene entradas.

¿Moverlas a %2, con sus versiones anteriores y su texto sin guardar?</translation>
    </message>
    <message>
        <source>&amp;Move them</source>
        <translation>&amp;Moverlas</translation>
    </message>
    <message>
        <source>&amp;Start empty there</source>
        <translation>Empezar &amp;vacío</translation>
    </message>
    <message>
        <source>&amp;Leave as it was</source>
        <translation>&amp;Dejar como estaba</translation>
    </message>
</context>
<context>
    <name>StorageError</name>
    <message>
        <source>File not found</source>
        <translation>No se encontró el archivo</translation>
    </message>
    <message>
        <source>Invalid filename</source>
        <translation>Nombre de archivo no válido</translation>
    </message>
    <message>
        <source>Access denied</source>
        <translation>Acceso denegado</translation>
    </message>
    <message>
        <source>Disk Full</source>
        <translation>Disco lleno</translation>
    </message>
    <message>
        <source>Unknown Run-Time error : %1</source>
        <translation>Error de ejecución desconocido: %1</translation>
    </message>
    <message>
        <source>Some folders of the diary could not be read</source>
        <translation>Algunas carpetas del diario no se pudieron leer</translation>
    </message>
    <message>
        <source>Access denied (a folder of %1 could not be read)</source>
        <translation>Acceso denegado (una carpeta de %1 no se pudo leer)</translation>
    </message>
    <message>
        <source>Moved, but the old copy could not be removed (%1)</source>
        <translation>Movido, pero la copia antigua no se pudo quitar (%1)</translation>
    </message>
    <message>
        <source>Unable to open file &quot;%1&quot;</source>
        <translation>No se puede abrir el archivo «%1»</translation>
    </message>
    <message>
        <source>Stream is not an Icon type</source>
        <translation>El flujo no es un icono</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Error desconocido</translation>
    </message>
    <message>
        <source>%1 saved</source>
        <translation>%1 guardado</translation>
    </message>
    <message>
        <source>%1 saved; its earlier text could not be kept as a version</source>
        <translation>%1 guardado; su texto anterior no se pudo conservar como versión</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>minimize to systemtray</source>
        <translation>minimizar al área de notificación</translation>
    </message>
    <message>
        <source>Diary entry</source>
        <translation>Entrada del diario</translation>
    </message>
    <message>
        <source>Hide to the notification area</source>
        <translation>Ocultar en el área de notificación</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Configuración</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Diary folder</source>
        <translation>Carpeta del diario</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>Form color</source>
        <translation>Color de ventana</translation>
    </message>
    <message>
        <source>Memo color</source>
        <translation>Color del editor</translation>
    </message>
    <message>
        <source>Font color</source>
        <translation>Color de fuente</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>Tamaño de fuente</translation>
    </message>
    <message>
        <source>Location of diary files folder full path with / at the end of line</source>
        <translation>Carpeta del diario, ruta completa con / al final</translation>
    </message>
    <message>
        <source>about</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Start pagewren minimized in tray</source>
        <translation>Iniciar Pagewren minimizado en el área de notificación</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Elegir...</translation>
    </message>
    <message>
        <source>Choose the diary folder</source>
        <translation>Elegir la carpeta del diario</translation>
    </message>
    <message>
        <source>Entries go to %1</source>
        <translation>Las entradas van a %1</translation>
    </message>
</context>
<context>
    <name>TForm3</name>
    <message>
        <source>Pagewren, a small desktop diary: %1</source>
        <translation>Pagewren, un pequeño diario de escritorio: %1</translation>
    </message>
    <message>
        <source>Written by the Pagewren developers</source>
        <translation>Escrito por los desarrolladores de Pagewren</translation>
    </message>
    <message>
        <source>Questions and bug reports: the issue tracker on the home page</source>
        <translation>Preguntas e informes de errores: el gestor de incidencias de la página principal</translation>
    </message>
    <message>
        <source>Released December 2026</source>
        <translation>Publicado en diciembre de 2026</translation>
    </message>
    <message>
        <source>Licence: MIT (free to use, change and share)</source>
        <translation>Licencia: MIT (libre para usar, modificar y compartir)</translation>
    </message>
    <message>
        <source>Saving is not automatically so on every change click on save</source>
        <translation>No se guarda automáticamente: pulse Guardar tras cada cambio</translation>
    </message>
    <message>
        <source>unsaved text is kept aside, nothing is lost on jumping to another date</source>
        <translation>el texto sin guardar se aparta, no se pierde nada al saltar a otra fecha</translation>
    </message>
    <message>
        <source>be carefull when setting different path to folder</source>
        <translation>cuidado al cambiar la ruta de la carpeta</translation>
    </message>
    <message>
        <source>don&apos;t forget / at the end of line</source>
        <translation>no olvide la / al final de la línea</translation>
    </message>
    <message>
        <source>examples</source>
        <translation>ejemplos</translation>
    </message>
    <message>
        <source>pagewren_files/    when folder will be subfolder of the folder</source>
        <translation>pagewren_files/    cuando la carpeta sea una subcarpeta de la carpeta</translation>
    </message>
    <message>
        <source>pagewren is started in (~/Pagewren from the menu)</source>
        <translation>donde se inicia Pagewren (~/Pagewren desde el menú)</translation>
    </message>
    <message>
        <source>/home/username/abcd/  this will be full path of abcd folder</source>
        <translation>/home/username/abcd/  esta será la ruta completa de la carpeta abcd</translation>
    </message>
    <message>
        <source>where files will be stored</source>
        <translation>donde se guardarán los archivos</translation>
    </message>
    <message>
        <source>Ctrl+M minimize to tray, Ctrl+S   save</source>
        <translation>Ctrl+M minimizar al área de notificación, Ctrl+S   guardar</translation>
    </message>
    <message>
        <source>all keys: right click in the editor, each action shows its key</source>
        <translation>todas las teclas: clic derecho en el editor, cada acción muestra su tecla</translation>
    </message>
    <message>
        <source>Pagewren about</source>
        <translation>Acerca de Pagewren</translation>
    </message>
    <message>
        <source>About Pagewren</source>
        <translation>Acerca de Pagewren</translation>
    </message>
    <message>
        <source>share</source>
        <translation>Compartir</translation>
    </message>
    <message>
        <source>donate</source>
        <translation>Donar</translation>
    </message>
</context>
<context>
    <name>VersionsWindow</name>
    <message>
        <source>(empty)</source>
        <translation>(vacía)</translation>
    </message>
    <message>
        <source>Earlier versions</source>
        <translation>Versiones anteriores</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Guardada</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Tamaño</translation>
    </message>
    <message>
        <source>First line</source>
        <translation>Primera línea</translation>
    </message>
    <message>
        <source>Text of the chosen version</source>
        <translation>Texto de la versión elegida</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurar</translation>
    </message>
    <message>
        <source>Put this text into the editor as unsaved text; Save keeps it</source>
        <translation>Poner este texto en el editor como texto sin guardar; Guardar lo conserva</translation>
    </message>
    <message>
        <source>No earlier versions of %1</source>
        <translation>No hay versiones anteriores de %1</translation>
    </message>
    <message>
        <source>Earlier versions of %1</source>
        <translation>Versiones anteriores de %1</translation>
    </message>
    <message>
        <source>(unreadable)</source>
        <translation>(ilegible)</translation>
    </message>
    <message>
        <source>1 byte</source>
        <translation>1 byte</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 bytes</translation>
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
        <translation>Imprimir</translation>
    </message>
    <message>
        <source>1 word</source>
        <translation>1 palabra</translation>
    </message>
    <message>
        <source>%1 words</source>
        <translation>%1 palabras</translation>
    </message>
    <message>
        <source>Save (Ctrl+S): %1</source>
        <translation>Guardar (Ctrl+S): %1</translation>
    </message>
    <message>
        <source>Printed to %1</source>
        <translation>Impreso en %1</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Abrir carpeta</translation>
    </message>
</context>
<context>
    <name>WrittenFile</name>
    <message>
        <source>in %1</source>
        <translation>en %1</translation>
    </message>
</context>
<context>
    <name>pagewren::CommandTable</name>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Discard unsaved text</source>
        <translation>Descartar el texto sin guardar</translation>
    </message>
    <message>
        <source>Compare with the other copy...</source>
        <translation>Comparar con la otra copia...</translation>
    </message>
    <message>
        <source>Find in all entries</source>
        <translation>Buscar en todas las entradas</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Hoy</translation>
    </message>
    <message>
        <source>Previous day</source>
        <translation>Día anterior</translation>
    </message>
    <message>
        <source>Next day</source>
        <translation>Día siguiente</translation>
    </message>
    <message>
        <source>Previous month</source>
        <translation>Mes anterior</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Mes siguiente</translation>
    </message>
    <message>
        <source>Earlier versions...</source>
        <translation>Versiones anteriores...</translation>
    </message>
    <message>
        <source>Delete entry...</source>
        <translation>Eliminar entrada...</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Exportar…</translation>
    </message>
    <message>
        <source>Print…</source>
        <translation>Imprimir…</translation>
    </message>
    <message>
        <source>Hide to the notification area</source>
        <translation>Ocultar en el área de notificación</translation>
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
        <translation>El texto sin guardar no se pudo apartar (%1): guárdelo para conservarlo.</translation>
    </message>
    <message>
        <source>Unsaved text could not be kept aside (%1). It is still in the editor: save it or discard it first</source>
        <translation>El texto sin guardar no se pudo apartar (%1). Sigue en el editor: guárdelo o descártelo primero</translation>
    </message>
    <message>
        <source>Unsaved text of this day could not be read (%1).</source>
        <translation>El texto sin guardar de este día no se pudo leer (%1).</translation>
    </message>
    <message>
        <source>No saved entry to delete</source>
        <translation>No hay ninguna entrada guardada que eliminar</translation>
    </message>
    <message>
        <source>Delete %1?</source>
        <translation>¿Eliminar %1?</translation>
    </message>
    <message>
        <source> The unsaved text in the editor goes with it.</source>
        <translation> El texto sin guardar del editor se va con ella.</translation>
    </message>
    <message>
        <source>

The saved entry is kept as an earlier version (Earlier versions, Ctrl+H).</source>
        <translation>

La entrada guardada se conserva como versión anterior (Versiones anteriores, Ctrl+H).</translation>
    </message>
    <message>
        <source>%1 deleted</source>
        <translation>%1 eliminado</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer or by another program; its text is kept unsaved until you save or discard it</source>
        <translation>%1 se eliminó en otro equipo o por otro programa; su texto se conserva sin guardar hasta que lo guarde o lo descarte</translation>
    </message>
    <message>
        <source>This is %1, not today; its text is not saved.</source>
        <translation>Este es el %1, no hoy; su texto no está guardado.</translation>
    </message>
    <message>
        <source>Another copy exists, from %1</source>
        <translation>Existe otra copia, del %1</translation>
    </message>
    <message>
        <source> (%1 copies in all)</source>
        <translation> (%1 copias en total)</translation>
    </message>
    <message>
        <source>Text you set aside on this day is kept</source>
        <translation>El texto que apartó en este día se conserva</translation>
    </message>
    <message>
        <source>Your unsaved text of this day is set aside</source>
        <translation>Su texto sin guardar de este día está apartado</translation>
    </message>
    <message>
        <source>Unsaved text from %1 (not in the diary until you save)</source>
        <translation>Texto sin guardar del %1 (no está en el diario hasta que guarde)</translation>
    </message>
    <message>
        <source>Unsaved text from %1, typed before the saved entry changed on disk: Save asks which to keep</source>
        <translation>Texto sin guardar del %1, escrito antes de que la entrada guardada cambiara en el disco: Guardar preguntará cuál conservar</translation>
    </message>
    <message>
        <source>The saved entry changed on disk since this text was typed: Save asks which to keep</source>
        <translation>La entrada guardada cambió en el disco desde que se escribió este texto: Guardar preguntará cuál conservar</translation>
    </message>
    <message>
        <source>%1 changed on disk and could not be read yet; the text shown is the one before</source>
        <translation>%1 cambió en el disco y aún no se pudo leer; el texto mostrado es el anterior</translation>
    </message>
    <message>
        <source>Unsaved text on %1</source>
        <translation>Texto sin guardar el %1</translation>
    </message>
    <message>
        <source>Unsaved text on %1 other days</source>
        <translation>Texto sin guardar en otros %1 días</translation>
    </message>
    <message>
        <source>%1 kept; the other copy is an earlier version now (Ctrl+H)</source>
        <translation>%1 conservado; la otra copia es ahora una versión anterior (Ctrl+H)</translation>
    </message>
    <message>
        <source>%1 saved; what it replaced is an earlier version (Ctrl+H)</source>
        <translation>%1 guardado; lo que reemplazó es una versión anterior (Ctrl+H)</translation>
    </message>
</context>
<context>
    <name>pagewren::SpellChecker</name>
    <message>
        <source>No suggestions</source>
        <translation>Sin sugerencias</translation>
    </message>
    <message>
        <source>Add to dictionary</source>
        <translation>Añadir al diccionario</translation>
    </message>
    <message>
        <source>No spelling dictionary for %1: install %2</source>
        <translation>No hay diccionario ortográfico para %1: instale %2</translation>
    </message>
    <message>
        <source>No spelling dictionary installed: install %1 or your language&apos;s hunspell package</source>
        <translation>No hay ningún diccionario ortográfico instalado: instale %1 o el paquete hunspell de su idioma</translation>
    </message>
    <message>
        <source>No spelling: the system sets no language (%1); choose one</source>
        <translation>Sin ortografía: el sistema no fija ningún idioma (%1); elija uno</translation>
    </message>
    <message>
        <source>Spelling language</source>
        <translation>Idioma de la ortografía</translation>
    </message>
    <message>
        <source>No dictionary installed</source>
        <translation>Ningún diccionario instalado</translation>
    </message>
</context>
<context>
    <name>pagewren::TrayMenu</name>
    <message>
        <source>Hide Pagewren</source>
        <translation>Ocultar Pagewren</translation>
    </message>
    <message>
        <source>Show Pagewren</source>
        <translation>Mostrar Pagewren</translation>
    </message>
    <message>
        <source>Find...</source>
        <translation>Buscar...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Salir</translation>
    </message>
</context>
</TS>
