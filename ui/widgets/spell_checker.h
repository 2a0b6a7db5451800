#pragma once

#include <functional>

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class DiaryEditor;
class QMenu;
class QPoint;
class QPainter;
class QPointF;
class QRect;
class QTextBlock;

namespace pagewren {

// One language's word list. No dictionary for the language is a dictionary
// that knows nothing and reports nothing: every word passes.
class SpellDictionary {
public:
    virtual ~SpellDictionary() = default;
    virtual bool available() const = 0;
    virtual bool isCorrect(const QString& word) = 0;
    virtual QStringList suggestions(const QString& word) = 0;
    // Into the user's personal word list, kept for later sessions.
    virtual void addToPersonalList(const QString& word) = 0;
};

// Enchant's dictionary for `language` ("en_US"), with the user's personal
// word list. Safe only on the thread that made it.
std::unique_ptr<SpellDictionary> enchantDictionary(const QString& language);
// The languages Enchant has a dictionary for, sorted.
QStringList spellingLanguages();
// The system locale's language as Enchant names it ("de_DE").
QString systemSpellingLanguage();
// A language as the menu shows it: "German (Germany)" for "de_DE"; a tag
// that names no language stays as it is.
QString spellingLanguageName(const QString& language);
// The Debian package with the dictionary for `language` ("hunspell-de-de").
QString dictionaryPackageFor(const QString& language);

// Underlines the misspelled words of an editor with a red wavy line drawn
// over the text (the lines' layouts and formats are left alone), and
// offers suggestions, "Add to dictionary" and a language for this session in
// its context menu. Only the lines in view are checked, so a keystroke costs
// the same in a short entry and a 10 MB one; scrolling checks what comes
// into view. A word is judged once it is finished: the word being typed gets
// no underline until the cursor leaves it, so a key asks the dictionary
// nothing new. Never touches the text, its undo history or its line states;
// what it found in a line is kept as that line's user data.
class SpellChecker final : public QObject {
    Q_OBJECT
public:
    // Checks `editor`'s text in `language` (the system's when empty). The
    // checker is the editor's child and must not outlive it. The dictionary
    // opens right after the editor's first paint, or when a query needs it
    // first: a window does not wait for its dictionary to show.
    explicit SpellChecker(DiaryEditor& editor, const QString& language = {});
    ~SpellChecker() override;

    QString language() const { return language_; }
    // Switches the language; nothing is written here.
    void setLanguage(const QString& language);
    // Runs after the user chose a language in the menu (and it is in use):
    // the owner remembers it.
    void setLanguageChosenHook(std::function<void(const QString&)> hook);
    // The misspelled word at document position `position`, or "".
    QString misspelledWordAt(int position) const;
    QStringList suggestionsFor(const QString& word) const;
    void addToDictionary(const QString& word);
    // Checks what is in view now instead of after the next event-loop turn.
    void checkVisibleNow();

    // The editor's menu at `position` (viewport coordinates): suggestions
    // and "Add to dictionary" on top, the language choice at the bottom.
    void extendMenu(QMenu& menu, const QPoint& position);

    // Whether a word is spelt right (the dictionary's answers are kept).
    bool isCorrect(const QString& word) const;
    bool dictionaryAvailable() const { return dictionary().available(); }
    // The words marked in `block`, as judged last; none in a line not yet
    // judged (out of view).
    QStringList misspelledWordsIn(const QTextBlock& block) const;
    // Lines longer than this are checked around the part in view only.
    static constexpr int kLongLine = 4000;

private:
    static constexpr int kEdge = 200; // checked beyond the view in a long line

    SpellDictionary& dictionary() const; // opened on the first call
    // Whether lines are being judged: the dictionary is open and has words.
    bool checking() const { return dictionary_ && dictionary_->available(); }
    void openDictionaryAfterPaint();

    void contentsChanged(int from, int removed, int added);
    // Judges the line's words; true when its marks changed.
    bool checkLine(QTextBlock block);
    // Where in `block` the last edit ended with the cursor, or -1: the word
    // there is being typed, and is judged once the cursor leaves it.
    int typedAt(const QTextBlock& block) const;
    void paintMarks(QPainter& painter, const QRect& area, const QTextBlock& first, QPointF offset);
    bool inView(int blockNumber) const
    {
        return firstBlock_ <= blockNumber && blockNumber <= lastBlock_;
    }
    void viewMoved();
    void forgetView();
    void cursorMoved();
    void replaceWordAt(int position, const QString& word);

    DiaryEditor& editor_;
    mutable std::unique_ptr<SpellDictionary> dictionary_;
    bool openingScheduled_ = false;
    QString language_;
    std::function<void(const QString&)> languageChosen_;
    mutable QHash<QString, bool> verdicts_; // the dictionary's answers so far
    QTimer viewCheck_;
    int visibleFrom_ = 0;
    int visibleTo_ = -1;
    int firstBlock_ = 0; // the lines in view, by block number
    int lastBlock_ = -1;
    int generation_ = 0;     // lines judged in an earlier one are judged again
    int editEnd_ = -1;       // document position where the last edit ended
    int typedBlock_ = -1;    // the line of a word left unjudged while typed
    int typedWordStart_ = 0; // and where that word starts in the document
    int typedWordEnd_ = 0;   // and ended when its line was last judged
};

} // namespace pagewren
