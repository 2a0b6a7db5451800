#include "ui/widgets/spell_checker.h"

#include "day/translated.h"

#include "ui/handler_guard.h"
#include "ui/widgets/diary_editor.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QActionGroup>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPolygonF>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <enchant.h>

#include <algorithm>
#include <utility>

namespace pagewren {

namespace {

class EnchantDictionary final : public SpellDictionary {
public:
    explicit EnchantDictionary(const QString& language)
        : broker_(enchant_broker_init()), tag_(language.toUtf8())
    {
        if (broker_ && !tag_.isEmpty())
            dict_ = enchant_broker_request_dict(broker_, tag_.constData());
    }
    ~EnchantDictionary() override
    {
        if (dict_)
            enchant_broker_free_dict(broker_, dict_);
        if (broker_)
            enchant_broker_free(broker_);
    }
    EnchantDictionary(const EnchantDictionary&) = delete;
    EnchantDictionary& operator=(const EnchantDictionary&) = delete;

    bool available() const override { return dict_ != nullptr; }

    bool isCorrect(const QString& word) override
    {
        if (!dict_)
            return true;
        const QByteArray utf8 = word.toUtf8();
        // Below zero is Enchant's own error: not the user's misspelling.
        return enchant_dict_check(dict_, utf8.constData(), utf8.size()) <= 0;
    }

    QStringList suggestions(const QString& word) override
    {
        QStringList list;
        if (!dict_)
            return list;
        const QByteArray utf8 = word.toUtf8();
        size_t count = 0;
        char** found = enchant_dict_suggest(dict_, utf8.constData(), utf8.size(), &count);
        for (size_t i = 0; found && i < count; ++i)
            list << QString::fromUtf8(found[i]);
        if (found)
            enchant_dict_free_string_list(dict_, found);
        return list;
    }

    void addToPersonalList(const QString& word) override
    {
        if (!dict_)
            return;
        const QByteArray utf8 = word.toUtf8();
        enchant_dict_add(dict_, utf8.constData(), utf8.size());
    }

private:
    EnchantBroker* broker_ = nullptr;
    EnchantDict* dict_ = nullptr;
    QByteArray tag_;
};

// Letters with their marks, and an apostrophe between two letters
// ("don't", "l’eau"). A run holding a digit is a number or a code, never a
// misspelling.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == u'\u2019';
}

struct WordSpan {
    int start = 0;
    int length = 0;
};

// Calls `word` for each word of `text` that overlaps [from, to).
template <typename WordFunction>
void forEachWord(const QString& text, int from, int to, WordFunction word)
{
    int i = from;
    // Back to the start of the word `from` falls into.
    while (i > 0 && (isWordCharacter(text[i - 1]) || isApostrophe(text[i - 1])))
        --i;
    const int end = int(text.size());
    while (i < end && i < to) {
        if (!isWordCharacter(text[i])) {
            ++i;
            continue;
        }
        const int start = i;
        bool digit = false;
        while (i < end && (isWordCharacter(text[i]) ||
                           (isApostrophe(text[i]) && i + 1 < end && isWordCharacter(text[i + 1]) &&
                            isWordCharacter(text[i - 1])))) {
            digit = digit || text[i].isDigit();
            ++i;
        }
        if (!digit)
            word(WordSpan{start, i - start});
    }
}

WordSpan wordAround(const QString& text, int offset)
{
    WordSpan found;
    forEachWord(text, offset, offset + 1, [&](WordSpan span) {
        if (span.start <= offset && offset <= span.start + span.length)
            found = span;
    });
    return found;
}

bool operator==(WordSpan a, WordSpan b)
{
    return a.start == b.start && a.length == b.length;
}

// What the checker last found in a line, kept with the line itself so that
// it moves with the line when lines above are added or removed. Only the
// spell checker puts data on the editor's lines.
class LineMarks final : public QTextBlockUserData {
public:
    int generation = -1;      // the checker's generation it was found in
    QList<WordSpan> words;    // the misspelled words, in order
    bool keepsGlyphs = false; // the line's layout keeps its glyphs
};

LineMarks* marksOf(const QTextBlock& block)
{
    return static_cast<LineMarks*>(block.userData());
}

// Words are marked by a line drawn over the text, not by formats in the
// line's layout: a format change lays the line out again and, inside an
// edit, makes the editor repaint all of its view.
void drawWave(QPainter& painter, qreal from, qreal to, qreal y)
{
    constexpr qreal kStep = 2.0;
    QPolygonF points;
    bool up = false;
    for (qreal x = from; x < to + kStep; x += kStep, up = !up)
        points << QPointF(std::min(x, to), up ? y - 1.5 : y);
    painter.drawPolyline(points);
}

} // namespace

std::unique_ptr<SpellDictionary> enchantDictionary(const QString& language)
{
    return std::make_unique<EnchantDictionary>(language);
}

QStringList spellingLanguages()
{
    QStringList languages;
    EnchantBroker* broker = enchant_broker_init();
    if (!broker)
        return languages;
    enchant_broker_list_dicts(
        broker,
        [](const char* tag, const char*, const char*, const char*, void* list) {
            static_cast<QStringList*>(list)->append(QString::fromUtf8(tag));
        },
        &languages);
    enchant_broker_free(broker);
    languages.sort();
    languages.removeDuplicates();
    return languages;
}

QString systemSpellingLanguage()
{
    return QLocale::system().name();
}

namespace {

// "C" and "POSIX" name no language: QLocale reads them as the C locale.
bool namesALanguage(const QString& language)
{
    const QLocale locale(language);
    return !language.isEmpty() && locale.language() != QLocale::C &&
           locale.language() != QLocale::AnyLanguage;
}

} // namespace

QString spellingLanguageName(const QString& language)
{
    if (!namesALanguage(language))
        return language;
    const QLocale locale(language);
    // Under English the English names; under a translation each language
    // by its own name ("Deutsch (Österreich)"), as language menus show them.
    const bool english = pagewren::uiLanguage() == QStringLiteral("en");
    QString name =
        english ? QLocale::languageToString(locale.language()) : locale.nativeLanguageName();
    // Only a tag with a region shows one: "de" is German, not German (Germany).
    if (language.contains(QLatin1Char('_')) && locale.territory() != QLocale::AnyTerritory)
        name += QStringLiteral(" (%1)").arg(english ? QLocale::territoryToString(locale.territory())
                                                    : locale.nativeTerritoryName());
    return name;
}

QString dictionaryPackageFor(const QString& language)
{
    // Debian ships a package per region for these; every other language has
    // one package for all its regions.
    static const char* const kRegional[] = {"de_AT", "de_CH", "de_DE", "en_AU", "en_CA",
                                            "en_GB", "en_US", "en_ZA", "pt_BR", "pt_PT"};
    if (!namesALanguage(language))
        return QStringLiteral("hunspell-en-us");
    const QString tag = language.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    for (const char* regional : kRegional) {
        if (tag == QLatin1String(regional))
            return QStringLiteral("hunspell-") + tag.toLower().replace(QLatin1Char('_'), u'-');
    }
    const QString code = tag.section(QLatin1Char('_'), 0, 0).toLower();
    if (code == QLatin1String("en"))
        return QStringLiteral("hunspell-en-us");
    if (code == QLatin1String("de"))
        return QStringLiteral("hunspell-de-de");
    if (code == QLatin1String("pt"))
        return QStringLiteral("hunspell-pt-pt");
    if (code == QLatin1String("nb") || code == QLatin1String("nn"))
        return QStringLiteral("hunspell-no");
    return QStringLiteral("hunspell-") + code;
}

SpellChecker::SpellChecker(DiaryEditor& editor, const QString& language)
    : QObject(&editor), editor_(editor)
{
    viewCheck_.setSingleShot(true);
    viewCheck_.setInterval(0);
    connect(&viewCheck_, &QTimer::timeout, this, guarded(this, &SpellChecker::viewMoved));
    // Scrolling, resizing and typing all repaint: each may bring other text into view.
    connect(&editor_, &QPlainTextEdit::updateRequest, &viewCheck_, qOverload<>(&QTimer::start));
    connect(editor_.document(), &QTextDocument::contentsChange, this,
            [this](int from, int removed, int added) {
                guarded([&] { contentsChanged(from, removed, added); });
            });
    connect(&editor_, &QPlainTextEdit::cursorPositionChanged, this,
            guarded(this, &SpellChecker::cursorMoved));
    language_ = language.isEmpty() ? systemSpellingLanguage() : language;
    editor_.setContextMenuHook(
        [this](QMenu& menu, const QPoint& position) { extendMenu(menu, position); });
    editor_.setPaintHook([this](QPainter& painter, const QRect& area, const QTextBlock& first,
                                QPointF offset) { paintMarks(painter, area, first, offset); });
}

SpellChecker::~SpellChecker() = default;

SpellDictionary& SpellChecker::dictionary() const
{
    if (!dictionary_)
        dictionary_ = enchantDictionary(language_);
    return *dictionary_;
}

void SpellChecker::openDictionaryAfterPaint()
{
    if (dictionary().available())
        viewCheck_.start();
}

void SpellChecker::setLanguageChosenHook(std::function<void(const QString&)> hook)
{
    languageChosen_ = std::move(hook);
}

void SpellChecker::setLanguage(const QString& language)
{
    language_ = language;
    dictionary_ = enchantDictionary(language);
    verdicts_.clear();
    editEnd_ = -1;
    typedBlock_ = -1;
    ++generation_; // every line is judged again, in the new language
    forgetView();
    if (dictionary_->available())
        viewCheck_.start();
    editor_.viewport()->update();
}

QStringList SpellChecker::misspelledWordsIn(const QTextBlock& block) const
{
    QStringList words;
    const LineMarks* marks = marksOf(block);
    if (!marks || marks->generation != generation_ || !dictionary().available())
        return words;
    const QString text = block.text();
    for (const WordSpan& word : marks->words)
        words << text.mid(word.start, word.length);
    return words;
}

void SpellChecker::contentsChanged(int from, int removed, int added)
{
    // Keys change a character or a few (an input method's word); a paste, a
    // load or a restore is judged at once.
    constexpr int kTyped = 8;
    editEnd_ = removed <= kTyped && added <= kTyped ? from + added : -1;
    if (!checking())
        return;
    // Of the lines an edit touches, only the first and the last can be older
    // than the edit; the lines between are new and have no marks yet.
    const QTextDocument& document = *editor_.document();
    QTextBlock first = document.findBlock(from);
    QTextBlock last = document.findBlock(from + added);
    for (QTextBlock block : {first, last}) {
        if (!block.isValid())
            continue;
        if (inView(block.blockNumber()))
            checkLine(block);
        else if (LineMarks* marks = marksOf(block))
            marks->generation = -1;
        if (last == first)
            break;
    }
}

int SpellChecker::typedAt(const QTextBlock& block) const
{
    if (editEnd_ < block.position() || editEnd_ >= block.position() + block.length())
        return -1;
    // Only an edit that left the cursor where it ended is typing.
    if (editor_.textCursor().position() != editEnd_)
        return -1;
    return editEnd_ - block.position();
}

bool SpellChecker::checkLine(QTextBlock block)
{
    const QString text = block.text();
    int from = 0;
    int to = int(text.size());
    // A very long line is checked only around the part in view.
    if (to > kLongLine) {
        const int start = block.position();
        from = std::max(visibleFrom_ - start - kEdge, 0);
        to = std::min(visibleTo_ - start + kEdge, to);
    }
    const int typed = typedAt(block);
    QList<WordSpan> words;
    bool skipped = false;
    forEachWord(text, from, to, [&](WordSpan span) {
        // The word being typed is judged when it is finished.
        if (span.start < typed && typed <= span.start + span.length) {
            typedBlock_ = block.blockNumber();
            typedWordStart_ = block.position() + span.start;
            typedWordEnd_ = typedWordStart_ + span.length;
            skipped = true;
            return;
        }
        if (!isCorrect(text.mid(span.start, span.length)))
            words << span;
    });
    if (!skipped && block.blockNumber() == typedBlock_)
        typedBlock_ = -1;

    LineMarks* marks = marksOf(block);
    if (!marks) {
        marks = new LineMarks;
        block.setUserData(marks);
    }
    const bool changed = marks->words != words || marks->generation != generation_;
    marks->generation = generation_;
    marks->words = std::move(words);
    // A marked line keeps its glyphs while it is in view, so placing its
    // marks at each paint shapes nothing again.
    const bool keep = !marks->words.isEmpty();
    if (keep != marks->keepsGlyphs) {
        block.layout()->setCacheEnabled(keep);
        marks->keepsGlyphs = keep;
    }
    return changed;
}

void SpellChecker::cursorMoved()
{
    if (typedBlock_ < 0)
        return;
    const QTextCursor cursor = editor_.textCursor();
    const int position = cursor.position();
    if (cursor.blockNumber() == typedBlock_ && position > typedWordStart_ &&
        position - typedWordStart_ <= 256) {
        // The word's letters up to where it was last seen end are known:
        // only what lies beyond is looked at, so a long word costs a key no
        // more than a short one.
        const QTextDocument& document = *editor_.document();
        bool inWord = true;
        for (int at = std::max(typedWordEnd_, typedWordStart_); at < position && inWord; ++at) {
            const QChar c = document.characterAt(at);
            inWord = isWordCharacter(c) || isApostrophe(c);
        }
        if (inWord)
            return;
    }
    // The cursor left the word: judge it now.
    const QTextBlock block = editor_.document()->findBlockByNumber(typedBlock_);
    typedBlock_ = -1;
    editEnd_ = -1;
    if (block.isValid() && inView(block.blockNumber()) && checking() && checkLine(block))
        editor_.viewport()->update();
}

bool SpellChecker::isCorrect(const QString& word) const
{
    // A screen holds the same words again and again, and every key checks
    // its line anew: each word asks the dictionary once.
    const auto known = verdicts_.constFind(word);
    if (known != verdicts_.constEnd())
        return *known;
    const bool correct = dictionary().isCorrect(word);
    if (verdicts_.size() > 20000)
        verdicts_.clear();
    verdicts_.insert(word, correct);
    return correct;
}

void SpellChecker::checkVisibleNow()
{
    dictionary();
    viewMoved();
}

void SpellChecker::viewMoved()
{
    viewCheck_.stop();
    editEnd_ = -1;
    if (!checking())
        return;
    const QWidget* viewport = editor_.viewport();
    const QTextCursor top = editor_.cursorForPosition(QPoint(0, 0));
    const QTextCursor bottom =
        editor_.cursorForPosition(QPoint(viewport->width(), viewport->height()));
    const int oldFirst = firstBlock_;
    const int oldLast = lastBlock_;
    const bool moved = top.position() != visibleFrom_ || bottom.position() != visibleTo_;
    visibleFrom_ = top.position();
    visibleTo_ = bottom.position();
    firstBlock_ = top.blockNumber();
    lastBlock_ = bottom.blockNumber();
    // Lines in view are judged when they come into view and when an edit
    // changes them; a long line at an edge, checked only in part, when the
    // view moved along it. A key typed inside the view judges its own line.
    bool changed = false;
    QTextBlock block = top.block();
    for (int number = firstBlock_; block.isValid() && number <= lastBlock_;
         ++number, block = block.next()) {
        const LineMarks* marks = marksOf(block);
        const bool judged = marks && marks->generation == generation_;
        const bool longEdge =
            moved && block.length() > kLongLine && (number == firstBlock_ || number == lastBlock_);
        if (!judged || longEdge)
            changed = checkLine(block) || changed;
    }
    // Lines that left the view give their glyphs back.
    const QTextDocument& document = *editor_.document();
    for (int number = oldFirst; number <= oldLast; ++number) {
        if (firstBlock_ <= number && number <= lastBlock_)
            continue;
        QTextBlock gone = document.findBlockByNumber(number);
        LineMarks* marks = marksOf(gone);
        if (marks && marks->keepsGlyphs) {
            gone.layout()->setCacheEnabled(false);
            gone.layout()->clearLayout();
            marks->keepsGlyphs = false;
        }
    }
    if (changed)
        editor_.viewport()->update();
}

void SpellChecker::forgetView()
{
    visibleFrom_ = 0;
    visibleTo_ = -1;
    firstBlock_ = 0;
    lastBlock_ = -1;
}

void SpellChecker::paintMarks(QPainter& painter, const QRect& area, const QTextBlock& first,
                              QPointF offset)
{
    if (!dictionary_ && !openingScheduled_) {
        // The words are judged once this paint is on the screen.
        openingScheduled_ = true;
        QTimer::singleShot(0, this, guarded(this, &SpellChecker::openDictionaryAfterPaint));
    }
    if (!checking())
        return;
    const QAbstractTextDocumentLayout& layoutOfText = *editor_.document()->documentLayout();
    painter.setPen(QPen(QColor(Qt::red), 1.0));
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const QRectF box = layoutOfText.blockBoundingRect(block).translated(offset);
        if (box.top() > area.bottom())
            break;
        offset.ry() += box.height();
        const LineMarks* marks = marksOf(block);
        if (!block.isVisible() || box.bottom() < area.top() || !marks ||
            marks->generation != generation_ || marks->words.isEmpty())
            continue;
        const QTextLayout& layout = *block.layout();
        const QPointF origin = box.topLeft() + layout.position();
        for (const WordSpan& word : marks->words) {
            // A word wrapped over two lines is marked on both.
            int at = word.start;
            const int end = word.start + word.length;
            while (at < end) {
                const QTextLine line = layout.lineForTextPosition(at);
                if (!line.isValid())
                    break;
                const int partEnd = std::min(end, line.textStart() + line.textLength());
                if (partEnd <= at)
                    break;
                const qreal y = origin.y() + line.y() + line.ascent() + 2.5;
                drawWave(painter, origin.x() + line.cursorToX(at),
                         origin.x() + line.cursorToX(partEnd), y);
                at = partEnd;
            }
        }
    }
}

QString SpellChecker::misspelledWordAt(int position) const
{
    const QTextBlock block = editor_.document()->findBlock(position);
    if (!block.isValid() || !dictionary().available())
        return {};
    const QString text = block.text();
    const WordSpan span = wordAround(text, position - block.position());
    if (span.length == 0)
        return {};
    const QString word = text.mid(span.start, span.length);
    return isCorrect(word) ? QString() : word;
}

QStringList SpellChecker::suggestionsFor(const QString& word) const
{
    return dictionary().suggestions(word);
}

void SpellChecker::addToDictionary(const QString& word)
{
    dictionary().addToPersonalList(word);
    verdicts_.remove(word);
    // The word may stand in any line: every line is judged again.
    ++generation_;
    forgetView();
    viewMoved();
}

void SpellChecker::replaceWordAt(int position, const QString& word)
{
    const QTextBlock block = editor_.document()->findBlock(position);
    const WordSpan span = wordAround(block.text(), position - block.position());
    if (span.length == 0)
        return;
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + span.start);
    cursor.setPosition(block.position() + span.start + span.length, QTextCursor::KeepAnchor);
    cursor.insertText(word);
}

void SpellChecker::extendMenu(QMenu& menu, const QPoint& position)
{
    const int at = editor_.cursorForPosition(position).position();
    const QString word = misspelledWordAt(at);
    QAction* first = menu.actions().isEmpty() ? nullptr : menu.actions().first();
    if (!word.isEmpty()) {
        QList<QAction*> added;
        const QStringList suggestions = suggestionsFor(word).mid(0, 8);
        for (const QString& suggestion : suggestions) {
            auto* action = new QAction(suggestion, &menu);
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
            connect(action, &QAction::triggered, this,
                    [this, at, suggestion] { guarded([&] { replaceWordAt(at, suggestion); }); });
            added << action;
        }
        if (suggestions.isEmpty()) {
            auto* none = new QAction(tr("No suggestions"), &menu);
            none->setEnabled(false);
            added << none;
        }
        auto* add = new QAction(tr("Add to dictionary"), &menu);
        add->setObjectName(QStringLiteral("AddToDictionary"));
        connect(add, &QAction::triggered, this,
                [this, word] { guarded([&] { addToDictionary(word); }); });
        added << add;
        menu.insertActions(first, added);
        menu.insertSeparator(first);
    }

    // Spelling that cannot work says so, and what would make it work.
    const QStringList available = spellingLanguages();
    menu.addSeparator(); // the spelling entries, set apart from the commands above
    if (!dictionary().available()) {
        QString why;
        if (namesALanguage(language_))
            why = tr("No spelling dictionary for %1: install %2")
                      .arg(spellingLanguageName(language_), dictionaryPackageFor(language_));
        else if (available.isEmpty())
            why = tr("No spelling dictionary installed: install %1 or your "
                     "language's hunspell package")
                      .arg(dictionaryPackageFor(language_));
        else
            why = tr("No spelling: the system sets no language (%1); choose one")
                      .arg(language_.isEmpty() ? QStringLiteral("C") : language_);
        auto* notice = menu.addAction(why);
        notice->setObjectName(QStringLiteral("NoDictionary"));
        notice->setEnabled(false);
    }
    QMenu* languages = menu.addMenu(tr("Spelling language"));
    languages->setObjectName(QStringLiteral("SpellingLanguage"));
    if (available.isEmpty()) {
        languages->addAction(tr("No dictionary installed"))->setEnabled(false);
        return;
    }
    QStringList names;
    for (const QString& language : available)
        names.append(spellingLanguageName(language));
    auto* group = new QActionGroup(languages);
    for (qsizetype i = 0; i < available.size(); ++i) {
        const QString& language = available[i];
        // Two tags with one name (a variant) show their tags too.
        const QString name = names.count(names[i]) > 1
                                 ? QStringLiteral("%1 [%2]").arg(names[i], language)
                                 : names[i];
        QAction* action = languages->addAction(name);
        action->setData(language);
        action->setCheckable(true);
        action->setChecked(language == language_);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, language] {
            guarded([&] {
                setLanguage(language);
                if (languageChosen_)
                    languageChosen_(language);
            });
        });
    }
}

} // namespace pagewren
