<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>ConflictWindow</name>
    <message>
        <source>Two copies of one day</source>
        <translation>Duas cópias do mesmo dia</translation>
    </message>
    <message>
        <source>This day&apos;s entry</source>
        <translation>Entrada deste dia</translation>
    </message>
    <message>
        <source>The other copy</source>
        <translation>A outra cópia</translation>
    </message>
    <message>
        <source>Keep &amp;this one</source>
        <translation>Manter &amp;esta</translation>
    </message>
    <message>
        <source>The entry stays as it is; the other copy becomes an earlier version (Ctrl+H)</source>
        <translation>A entrada fica como está; a outra cópia vira uma versão anterior (Ctrl+H)</translation>
    </message>
    <message>
        <source>Keep the &amp;other</source>
        <translation>Manter a &amp;outra</translation>
    </message>
    <message>
        <source>The other copy&apos;s text becomes the entry; the entry&apos;s text becomes an earlier version</source>
        <translation>O texto da outra cópia vira a entrada; o texto da entrada vira uma versão anterior</translation>
    </message>
    <message>
        <source>Keep &amp;both</source>
        <translation>Manter &amp;ambas</translation>
    </message>
    <message>
        <source>The entry holds both texts, this one first, then the other</source>
        <translation>A entrada contém os dois textos, primeiro este, depois o outro</translation>
    </message>
    <message>
        <source>Two copies of %1</source>
        <translation>Duas cópias de %1</translation>
    </message>
    <message>
        <source>This day&apos;s entry: none</source>
        <translation>Entrada deste dia: nenhuma</translation>
    </message>
    <message>
        <source>This day&apos;s entry, saved %1</source>
        <translation>Entrada deste dia, salva em %1</translation>
    </message>
    <message>
        <source>The other copy, saved %1</source>
        <translation>A outra cópia, salva em %1</translation>
    </message>
    <message>
        <source> (1 of %1)</source>
        <translation> (1 de %1)</translation>
    </message>
    <message>
        <source>
It changed on disk meanwhile: compare again</source>
        <translation>
Ela mudou no disco nesse meio-tempo: compare de novo</translation>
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
        <translation>Ir para hoje</translation>
    </message>
    <message>
        <source>Show it</source>
        <translation>Mostrar</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>Comparar</translation>
    </message>
    <message>
        <source>Delete entry</source>
        <translation>Excluir entrada</translation>
    </message>
    <message>
        <source>%1 was changed on disk after it was loaded, by another program or another diary.

Overwrite it with the text in the editor, or load the file&apos;s text? Your text is kept as unsaved text either way.</source>
        <translation>%1 foi alterado no disco depois de carregado, por outro programa ou outro diário.

Sobrescrevê-lo com o texto do editor ou carregar o texto do arquivo? Seu texto é mantido como texto não salvo em qualquer caso.</translation>
    </message>
    <message>
        <source>&amp;Overwrite</source>
        <translation>&amp;Sobrescrever</translation>
    </message>
    <message>
        <source>&amp;Load the file&apos;s text</source>
        <translation>Carregar o texto do &amp;arquivo</translation>
    </message>
    <message>
        <source>%1 was deleted on disk after it was loaded, by another program or another diary.

Save it again with the text in the editor, or keep it deleted? Your text is kept as unsaved text either way.</source>
        <translation>%1 foi excluído do disco depois de carregado, por outro programa ou outro diário.

Salvá-lo de novo com o texto do editor ou deixá-lo excluído? Seu texto é mantido como texto não salvo em qualquer caso.</translation>
    </message>
    <message>
        <source>&amp;Save it again</source>
        <translation>&amp;Salvar de novo</translation>
    </message>
    <message>
        <source>&amp;Keep it deleted</source>
        <translation>&amp;Deixar excluído</translation>
    </message>
</context>
<context>
    <name>DiaryCalendar</name>
    <message>
        <source>Entry date</source>
        <translation>Data da entrada</translation>
    </message>
    <message>
        <source>Previous month</source>
        <translation>Mês anterior</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Próximo mês</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Hoje</translation>
    </message>
    <message>
        <source>Today (Alt+Home)</source>
        <translation>Hoje (Alt+Home)</translation>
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
        <translation>Diário, %1</translation>
    </message>
    <message>
        <source>Diary, %1 to %2</source>
        <translation>Diário, de %1 a %2</translation>
    </message>
</context>
<context>
    <name>ErrorReport</name>
    <message>
        <source>Press OK to ignore and risk data corruption.
Press Cancel to kill the program.</source>
        <translation>OK ignora o erro, com risco de corromper dados.
Cancelar encerra o programa imediatamente.</translation>
    </message>
</context>
<context>
    <name>ExportWindow</name>
    <message>
        <source>No entries in this range</source>
        <translation>Nenhuma entrada neste intervalo</translation>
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
        <translation>Texto simples (*.txt)</translation>
    </message>
    <message>
        <source>Export to</source>
        <translation>Exportar para</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>Days to export</source>
        <translation>Dias a exportar</translation>
    </message>
    <message>
        <source>This month</source>
        <translation>Este mês</translation>
    </message>
    <message>
        <source>This year</source>
        <translation>Este ano</translation>
    </message>
    <message>
        <source>Everything</source>
        <translation>Tudo</translation>
    </message>
    <message>
        <source>From… to…</source>
        <translation>De… a…</translation>
    </message>
    <message>
        <source>First day</source>
        <translation>Primeiro dia</translation>
    </message>
    <message>
        <source>Last day</source>
        <translation>Último dia</translation>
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
        <translation>Fechar</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Abrir pasta</translation>
    </message>
    <message>
        <source>This month (%1)</source>
        <translation>Este mês (%1)</translation>
    </message>
    <message>
        <source>MMMM yyyy</source>
        <translation>MMMM &apos;de&apos; yyyy</translation>
    </message>
    <message>
        <source>This year (%1)</source>
        <translation>Este ano (%1)</translation>
    </message>
    <message>
        <source>The first day comes after the last day</source>
        <translation>O primeiro dia é depois do último</translation>
    </message>
    <message>
        <source>1 day</source>
        <translation>1 dia</translation>
    </message>
    <message>
        <source>%1 days</source>
        <translation>%1 dias</translation>
    </message>
    <message>
        <source>1 word</source>
        <translation>1 palavra</translation>
    </message>
    <message>
        <source>%1 words</source>
        <translation>%1 palavras</translation>
    </message>
    <message>
        <source>1 character</source>
        <translation>1 caractere</translation>
    </message>
    <message>
        <source>%1 characters</source>
        <translation>%1 caracteres</translation>
    </message>
    <message>
        <source>Diary</source>
        <translation>Diário</translation>
    </message>
    <message>
        <source>Diary %1</source>
        <translation>Diário %1</translation>
    </message>
    <message>
        <source>Diary %1-%2</source>
        <translation>Diário %1-%2</translation>
    </message>
    <message>
        <source>Diary %1 to %2</source>
        <translation>Diário de %1 a %2</translation>
    </message>
    <message>
        <source>Counting…</source>
        <translation>Contando…</translation>
    </message>
    <message>
        <source>Exported to %1</source>
        <translation>Exportado para %1</translation>
    </message>
    <message>
        <source>Export cancelled</source>
        <translation>Exportação cancelada</translation>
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
        <translation>Não foi possível iniciar: o sistema não criou uma nova thread</translation>
    </message>
</context>
<context>
    <name>FindWindow</name>
    <message>
        <source>in another copy: </source>
        <translation>em outra cópia: </translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Localizar</translation>
    </message>
    <message>
        <source>Text to find</source>
        <translation>Texto a localizar</translation>
    </message>
    <message>
        <source>Days found</source>
        <translation>Dias encontrados</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>Localizando…</translation>
    </message>
    <message>
        <source>Searching… %1 so far</source>
        <translation>Localizando… %1 até agora</translation>
    </message>
    <message>
        <source>; the search stopped: %1</source>
        <translation>; a localização parou: %1</translation>
    </message>
    <message>
        <source>No day matched</source>
        <translation>Nenhum dia encontrado</translation>
    </message>
    <message>
        <source>1 day matched</source>
        <translation>1 dia encontrado</translation>
    </message>
    <message>
        <source>%1 days matched</source>
        <translation>%1 dias encontrados</translation>
    </message>
    <message>
        <source>1 entry could not be read</source>
        <translation>1 entrada não pôde ser lida</translation>
    </message>
    <message>
        <source>%1 entries could not be read</source>
        <translation>%1 entradas não puderam ser lidas</translation>
    </message>
    <message>
        <source>1 folder could not be read</source>
        <translation>1 pasta não pôde ser lida</translation>
    </message>
    <message>
        <source>%1 folders could not be read</source>
        <translation>%1 pastas não puderam ser lidas</translation>
    </message>
    <message>
        <source>The search could not start: the system made no new thread</source>
        <translation>Não foi possível iniciar a localização: o sistema não criou uma nova thread</translation>
    </message>
</context>
<context>
    <name>FolderMoveOffer</name>
    <message>
        <source>Moving the entries…</source>
        <translation>Movendo as entradas…</translation>
    </message>
    <message>
        <source>The entries could not be moved to %1: %2. Nothing was moved; the diary stays in %3.</source>
        <translation>Não foi possível mover as entradas para %1: %2. Nada foi movido; o diário continua em %3.</translation>
    </message>
    <message>
        <source>The diary folder %1 holds entries.

Move them, their earlier versions and their unsaved text to %2?</source>
        <translation>A pasta do diário %1 contém entradas.

Movê-las para %2, com suas versões anteriores e seu texto não salvo?</translation>
    </message>
    <message>
        <source>&amp;Move them</source>
        <translation>&amp;Movê-las</translation>
    </message>
    <message>
        <source>&amp;Start empty there</source>
        <translation>&amp;Começar vazio</translation>
    </message>
    <message>
        <source>&amp;Leave as it was</source>
        <translation>&amp;Deixar como estava</translation>
    </message>
</context>
<context>
    <name>StorageError</name>
    <message>
        <source>File not found</source>
        <translation>Arquivo não encontrado</translation>
    </message>
    <message>
        <source>Invalid filename</source>
        <translation>Nome de arquivo inválido</translation>
    </message>
    <message>
        <source>Access denied</source>
        <translation>Acesso negado</translation>
    </message>
    <message>
        <source>Disk Full</source>
        <translation>Disco cheio</translation>
    </message>
    <message>
        <source>Unknown Run-Time error : %1</source>
        <translation>Erro de execução desconhecido: %1</translation>
    </message>
    <message>
        <source>Some folders of the diary could not be read</source>
        <translation>Algumas pastas do diário não puderam ser lidas</translation>
    </message>
    <message>
        <source>Access denied (a folder of %1 could not be read)</source>
        <translation>Acesso negado (uma pasta de %1 não pôde ser lida)</translation>
    </message>
    <message>
        <source>Moved, but the old copy could not be removed (%1)</source>
        <translation>Movido, mas a cópia antiga não pôde ser removida (%1)</translation>
    </message>
    <message>
        <source>Unable to open file &quot;%1&quot;</source>
        <translation>Não foi possível abrir o arquivo &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Stream is not an Icon type</source>
        <translation>O fluxo não é um ícone</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Erro desconhecido</translation>
    </message>
    <message>
        <source>%1 saved</source>
        <translation>%1 salvo</translation>
    </message>
    <message>
        <source>%1 saved; its earlier text could not be kept as a version</source>
        <translation>%1 salvo; o texto anterior não pôde ser mantido como versão</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Save</source>
        <translation>Salvar</translation>
    </message>
    <message>
        <source>minimize to systemtray</source>
        <translation>minimizar para a área de notificação</translation>
    </message>
    <message>
        <source>Diary entry</source>
        <translation>Entrada do diário</translation>
    </message>
    <message>
        <source>Hide to the notification area</source>
        <translation>Ocultar na área de notificação</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Configurações</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Diary folder</source>
        <translation>Pasta do diário</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Configurações</translation>
    </message>
    <message>
        <source>Form color</source>
        <translation>Cor da janela</translation>
    </message>
    <message>
        <source>Memo color</source>
        <translation>Cor do editor</translation>
    </message>
    <message>
        <source>Font color</source>
        <translation>Cor da fonte</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>Tamanho da fonte</translation>
    </message>
    <message>
        <source>Location of diary files folder full path with / at the end of line</source>
        <translation>Pasta do diário, caminho completo com / no final</translation>
    </message>
    <message>
        <source>about</source>
        <translation>Sobre</translation>
    </message>
    <message>
        <source>Start pagewren minimized in tray</source>
        <translation>Iniciar o Pagewren minimizado na área de notificação</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Escolher...</translation>
    </message>
    <message>
        <source>Choose the diary folder</source>
        <translation>Escolher a pasta do diário</translation>
    </message>
    <message>
        <source>Entries go to %1</source>
        <translation>As entradas vão para %1</translation>
    </message>
</context>
<context>
    <name>TForm3</name>
    <message>
        <source>Pagewren, a small desktop diary: %1</source>
        <translation>Pagewren, um pequeno diário para o desktop: %1</translation>
    </message>
    <message>
        <source>Written by the Pagewren developers</source>
        <translation>Escrito pelos desenvolvedores do Pagewren</translation>
    </message>
    <message>
        <source>Questions and bug reports: the issue tracker on the home page</source>
        <translation>Dúvidas e relatórios de erros: o rastreador de problemas na página inicial</translation>
    </message>
    <message>
        <source>Released December 2026</source>
        <translation>Lançado em dezembro de 2026</translation>
    </message>
    <message>
        <source>Licence: MIT (free to use, change and share)</source>
        <translation>Licença: MIT (livre para usar, alterar e compartilhar)</translation>
    </message>
    <message>
        <source>Saving is not automatically so on every change click on save</source>
        <translation>O salvamento não é automático: clique em Salvar após cada alteração</translation>
    </message>
    <message>
        <source>unsaved text is kept aside, nothing is lost on jumping to another date</source>
        <translation>o texto não salvo é guardado à parte, nada se perde ao pular para outra data</translation>
    </message>
    <message>
        <source>be carefull when setting different path to folder</source>
        <translation>cuidado ao mudar o caminho da pasta</translation>
    </message>
    <message>
        <source>don&apos;t forget / at the end of line</source>
        <translation>não esqueça a / no final da linha</translation>
    </message>
    <message>
        <source>examples</source>
        <translation>exemplos</translation>
    </message>
    <message>
        <source>pagewren_files/    when folder will be subfolder of the folder</source>
        <translation>pagewren_files/    quando a pasta for uma subpasta da pasta</translation>
    </message>
    <message>
        <source>pagewren is started in (~/Pagewren from the menu)</source>
        <translation>onde o Pagewren é iniciado (~/Pagewren pelo menu)</translation>
    </message>
    <message>
        <source>/home/username/abcd/  this will be full path of abcd folder</source>
        <translation>/home/username/abcd/  este será o caminho completo da pasta abcd</translation>
    </message>
    <message>
        <source>where files will be stored</source>
        <translation>onde os arquivos serão guardados</translation>
    </message>
    <message>
        <source>Ctrl+M minimize to tray, Ctrl+S   save</source>
        <translation>Ctrl+M minimizar para a área de notificação, Ctrl+S   salvar</translation>
    </message>
    <message>
        <source>all keys: right click in the editor, each action shows its key</source>
        <translation>todas as teclas: clique direito no editor, cada ação mostra sua tecla</translation>
    </message>
    <message>
        <source>Pagewren about</source>
        <translation>Sobre o Pagewren</translation>
    </message>
    <message>
        <source>About Pagewren</source>
        <translation>Sobre o Pagewren</translation>
    </message>
    <message>
        <source>share</source>
        <translation>Compartilhar</translation>
    </message>
    <message>
        <source>donate</source>
        <translation>Doar</translation>
    </message>
</context>
<context>
    <name>VersionsWindow</name>
    <message>
        <source>(empty)</source>
        <translation>(vazia)</translation>
    </message>
    <message>
        <source>Earlier versions</source>
        <translation>Versões anteriores</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Salva em</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Tamanho</translation>
    </message>
    <message>
        <source>First line</source>
        <translation>Primeira linha</translation>
    </message>
    <message>
        <source>Text of the chosen version</source>
        <translation>Texto da versão escolhida</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurar</translation>
    </message>
    <message>
        <source>Put this text into the editor as unsaved text; Save keeps it</source>
        <translation>Colocar este texto no editor como texto não salvo; Salvar o mantém</translation>
    </message>
    <message>
        <source>No earlier versions of %1</source>
        <translation>Nenhuma versão anterior de %1</translation>
    </message>
    <message>
        <source>Earlier versions of %1</source>
        <translation>Versões anteriores de %1</translation>
    </message>
    <message>
        <source>(unreadable)</source>
        <translation>(ilegível)</translation>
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
        <translation>1 palavra</translation>
    </message>
    <message>
        <source>%1 words</source>
        <translation>%1 palavras</translation>
    </message>
    <message>
        <source>Save (Ctrl+S): %1</source>
        <translation>Salvar (Ctrl+S): %1</translation>
    </message>
    <message>
        <source>Printed to %1</source>
        <translation>Impresso em %1</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Abrir pasta</translation>
    </message>
</context>
<context>
    <name>WrittenFile</name>
    <message>
        <source>in %1</source>
        <translation>em %1</translation>
    </message>
</context>
<context>
    <name>pagewren::CommandTable</name>
    <message>
        <source>Save</source>
        <translation>Salvar</translation>
    </message>
    <message>
        <source>Discard unsaved text</source>
        <translation>Descartar o texto não salvo</translation>
    </message>
    <message>
        <source>Compare with the other copy...</source>
        <translation>Comparar com a outra cópia...</translation>
    </message>
    <message>
        <source>Find in all entries</source>
        <translation>Localizar em todas as entradas</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Hoje</translation>
    </message>
    <message>
        <source>Previous day</source>
        <translation>Dia anterior</translation>
    </message>
    <message>
        <source>Next day</source>
        <translation>Próximo dia</translation>
    </message>
    <message>
        <source>Previous month</source>
        <translation>Mês anterior</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Próximo mês</translation>
    </message>
    <message>
        <source>Earlier versions...</source>
        <translation>Versões anteriores...</translation>
    </message>
    <message>
        <source>Delete entry...</source>
        <translation>Excluir entrada...</translation>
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
        <translation>Ocultar na área de notificação</translation>
    </message>
</context>
<context>
    <name>pagewren::ShownDay</name>
    <message>
        <source>d MMM yyyy</source>
        <comment>date in a notice</comment>
        <translation>d &apos;de&apos; MMM &apos;de&apos; yyyy</translation>
    </message>
    <message>
        <source>d MMM yyyy HH:mm</source>
        <comment>date and time in a notice</comment>
        <translation>d &apos;de&apos; MMM &apos;de&apos; yyyy, HH:mm</translation>
    </message>
    <message>
        <source>Unsaved text could not be kept aside (%1): save it to keep it.</source>
        <translation>Não foi possível guardar à parte o texto não salvo (%1): salve-o para mantê-lo.</translation>
    </message>
    <message>
        <source>Unsaved text could not be kept aside (%1). It is still in the editor: save it or discard it first</source>
        <translation>Não foi possível guardar à parte o texto não salvo (%1). Ele continua no editor: salve-o ou descarte-o primeiro</translation>
    </message>
    <message>
        <source>Unsaved text of this day could not be read (%1).</source>
        <translation>Não foi possível ler o texto não salvo deste dia (%1).</translation>
    </message>
    <message>
        <source>No saved entry to delete</source>
        <translation>Nenhuma entrada salva para excluir</translation>
    </message>
    <message>
        <source>Delete %1?</source>
        <translation>Excluir %1?</translation>
    </message>
    <message>
        <source> The unsaved text in the editor goes with it.</source>
        <translation> O texto não salvo no editor vai junto.</translation>
    </message>
    <message>
        <source>

The saved entry is kept as an earlier version (Earlier versions, Ctrl+H).</source>
        <translation>

A entrada salva é mantida como versão anterior (Versões anteriores, Ctrl+H).</translation>
    </message>
    <message>
        <source>%1 deleted</source>
        <translation>%1 excluído</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer or by another program; its text is kept unsaved until you save or discard it</source>
        <translation>%1 foi excluído em outro computador ou por outro programa; o texto fica guardado sem salvar até você salvá-lo ou descartá-lo</translation>
    </message>
    <message>
        <source>This is %1, not today; its text is not saved.</source>
        <translation>Este é %1, não hoje; o texto não está salvo.</translation>
    </message>
    <message>
        <source>Another copy exists, from %1</source>
        <translation>Existe outra cópia, de %1</translation>
    </message>
    <message>
        <source> (%1 copies in all)</source>
        <translation> (%1 cópias no total)</translation>
    </message>
    <message>
        <source>Text you set aside on this day is kept</source>
        <translation>O texto guardado à parte neste dia foi mantido</translation>
    </message>
    <message>
        <source>Your unsaved text of this day is set aside</source>
        <translation>Seu texto não salvo deste dia está guardado à parte</translation>
    </message>
    <message>
        <source>Unsaved text from %1 (not in the diary until you save)</source>
        <translation>Texto não salvo de %1 (fora do diário até você salvar)</translation>
    </message>
    <message>
        <source>Unsaved text from %1, typed before the saved entry changed on disk: Save asks which to keep</source>
        <translation>Texto não salvo de %1, digitado antes de a entrada salva mudar no disco: Salvar pergunta qual manter</translation>
    </message>
    <message>
        <source>The saved entry changed on disk since this text was typed: Save asks which to keep</source>
        <translation>A entrada salva mudou no disco desde que este texto foi digitado: Salvar pergunta qual manter</translation>
    </message>
    <message>
        <source>%1 changed on disk and could not be read yet; the text shown is the one before</source>
        <translation>%1 mudou no disco e ainda não pôde ser lido; o texto mostrado é o anterior</translation>
    </message>
    <message>
        <source>Unsaved text on %1</source>
        <translation>Texto não salvo em %1</translation>
    </message>
    <message>
        <source>Unsaved text on %1 other days</source>
        <translation>Texto não salvo em outros %1 dias</translation>
    </message>
    <message>
        <source>%1 kept; the other copy is an earlier version now (Ctrl+H)</source>
        <translation>%1 mantido; a outra cópia agora é uma versão anterior (Ctrl+H)</translation>
    </message>
    <message>
        <source>%1 saved; what it replaced is an earlier version (Ctrl+H)</source>
        <translation>%1 salvo; o que ele substituiu é uma versão anterior (Ctrl+H)</translation>
    </message>
</context>
<context>
    <name>pagewren::SpellChecker</name>
    <message>
        <source>No suggestions</source>
        <translation>Nenhuma sugestão</translation>
    </message>
    <message>
        <source>Add to dictionary</source>
        <translation>Adicionar ao dicionário</translation>
    </message>
    <message>
        <source>No spelling dictionary for %1: install %2</source>
        <translation>Nenhum dicionário ortográfico para %1: instale %2</translation>
    </message>
    <message>
        <source>No spelling dictionary installed: install %1 or your language&apos;s hunspell package</source>
        <translation>Nenhum dicionário ortográfico instalado: instale %1 ou o pacote hunspell do seu idioma</translation>
    </message>
    <message>
        <source>No spelling: the system sets no language (%1); choose one</source>
        <translation>Sem ortografia: o sistema não define idioma (%1); escolha um</translation>
    </message>
    <message>
        <source>Spelling language</source>
        <translation>Idioma da ortografia</translation>
    </message>
    <message>
        <source>No dictionary installed</source>
        <translation>Nenhum dicionário instalado</translation>
    </message>
</context>
<context>
    <name>pagewren::TrayMenu</name>
    <message>
        <source>Hide Pagewren</source>
        <translation>Ocultar o Pagewren</translation>
    </message>
    <message>
        <source>Show Pagewren</source>
        <translation>Mostrar o Pagewren</translation>
    </message>
    <message>
        <source>Find...</source>
        <translation>Localizar...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Sair</translation>
    </message>
</context>
</TS>
