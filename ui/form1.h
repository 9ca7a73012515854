// The main window: the character card, the page grid, the dictionary memo,
// the command line with its keypad, and the status line. Its handlers are
// spread over files named after what they do (card, navigation, page grid,
// memo, loaders, command line, keypad).
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include "history.h"
#include "resultlists.h"
#include "wordsearch.h"
#include <functional>
#include <memory>
#include <vector>

class CardPanel;
class GbPageGrid;
class QMenu;
class QSettings;
class SpeechPlayer;
class HandwritingPad;
class RadicalChart;
class RadicalTable;
class MemoView;
class StrokePanel;
class StrokeQuiz;
class StudyList;
class StudyWindow;
class TformEnlarge;
class ReaderWindow;
class QToolButton;
class SelectionLookupSwitch;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // Builds the window and runs the start-up sequence (FormCreate).
    // `whileLoading`, when given, is called before the start-up load when
    // that load would keep the window waiting (to show a splash).
    explicit TForm1(QWidget *parent = nullptr, std::function<void()> whileLoading = {});
    ~TForm1() override;

    // Runs `work` `delayMs` after the window's first frame is drawn (at once
    // later on): what the start-up need not wait for never runs before the
    // window is on the screen, however long its start took.
    void afterFirstFrame(int delayMs, std::function<void()> work);

    // The enlarged memo, made the first time it is wanted.
    TformEnlarge *enlargeForm();
    // The reader, made the first time it is opened; kept when closed.
    ReaderWindow *readerForm();

    // Operations the other windows and the command line use.
    void ShowProps();
    void showGBGrid();
    void ReadCedicFile();
    void ReadGBDatabase();
    void GotoGlyph(const QString &glyph);
    // Shows a character or a word (a word of the word table with its own
    // reading and senses on its first character's card, the word's lines
    // first) asked for by another window: the pad, the history, the reader,
    // the study list, the radical chart. Ends a choose step, whose list is
    // then no longer what the user looks at.
    void showText(const QString &text);
    // Brings the window to the front, restored when minimised (for a second
    // start of the program).
    void comeToFront();
    // Opens the reader with the text of a file, in front.
    void openReader(const QString &path);
    QStringList memoLines() const;

    static QString gbCodeToUni(const QString &code);

    // Where error and information messages go instead of a message box;
    // for drivers that run the window without anyone to answer boxes.
    using MessageSink = std::function<void(const QString &)>;
    static void setMessageSink(MessageSink sink);

    // Handlers, named after their control and event.
    void FormCreate();
    void FormClose();
    void btInitDataClick();
    void btReadCedicClick();
    void btShowPropClick();
    void btShowGBGridClick();
    void btGBSortClick();
    void btAboutClick();
    void CharsGridClick();
    void btNextClick();
    void btPrevClick();
    void TntButton1Click();
    void TntButton2Click();
    void TntButton3Click();
    void TntButton4Click();
    void TntButton5Click();
    void TntButton6Click();
    void btMemoUpClick();
    void btMemoDownClick();
    void btEnlargeClick();
    void Memo1DblClick();
    void btRunClick();
    void edCommandClick();
    void TntButton7Click();
    void bt1Click(QPushButton *sender);
    void TntEdit3Change();
    void TntButton8Click();
    void btSaveAllClick();
    void btSaveMemoClick();

    // Controls, by their names in the layout.
    QLabel *TntLabel10, *TntLabel9, *TntLabel1, *TntLabel2, *lbGBPage, *TntLabel6, *TntLabel4,
        *TntLabel5, *TntLabel3, *TntLabel11, *FCornerLbl, *Label2, *lbGBnum, *Label1, *lbCommand,
        *TntLabel7, *TntLabel8, *Label3, *StatusMsg;
    QPushButton *btGB, *btBIG5, *btPrev, *TntButton4, *TntButton10, *TntButton6, *TntButton5, *btNext,
        *TntButton1, *TntButton9, *TntButton3, *TntButton2, *TntButton7, *btRun, *TntButton8,
        *btMemoUp, *btMemoDown, *btEnlarge, *btSaveMemo, *btSaveAll, *btInitData, *btShowProp,
        *btGBSort, *btShowGBGrid, *btReadCedic, *btDule, *btAbout;
    QLineEdit *TntEdit1, *TntEdit2, *TntEdit3, *Myglyph, *edCommand;
    MemoView *Memo1;
    GbPageGrid *CharsGrid;
    StrokePanel *strokePanel; // stroke order, on the big glyph's face
    StrokeQuiz *writingQuiz = nullptr; // its Write button's window, made on first use
    CardPanel *cardPanel;
    std::vector<QPushButton *> keypad; // the 43 keys of the on-screen keypad

    // Sound and history: Speak (Ctrl+R), Back (Alt+Left), Forward (Alt+Right).
    QPushButton *btSpeak, *btBack, *btForward;
    // Pinyin with tone marks or numbers, everywhere (Ctrl+T); remembered.
    QPushButton *btToneMarks;
    void btToneMarksClick();
    void btSpeakClick();
    void btBackClick();
    void btForwardClick();
    // Adds "Speak line" for a memo line to a context menu.
    void addSpeakLineAction(QMenu *menu, const QString &line);

    // Ways to a character that cannot be typed: drawing it, or its English
    // meaning (form1_handwriting.cpp, englishmode.cpp).
    void btHandwritingClick();
    void btEnglishClick();
    void enterEnglishMode();
    QPushButton *btHandwriting = nullptr, *btEnglish = nullptr;
    HandwritingPad *handwritingPad = nullptr; // made on first use
    void buildFindControls(QWidget *card, QWidget *commandArea);

    // The radical chart beside Draw, and the radical on the card
    // (form1_radicals.cpp).
    void btRadicalsClick();
    void openWritingQuiz(const QString &glyph);
    QPushButton *btRadicals = nullptr;
    QLabel *lbRadical = nullptr;
    RadicalChart *radicalChart = nullptr; // made on first use
    void buildRadicalControls(QWidget *card);
    void showRadicalOnCard(const QString &glyph);

    // The reader (form1_reader.cpp).
    void buildReaderControls(QWidget *parent);
    void btReaderClick();
    QPushButton *btReader = nullptr;
    ReaderWindow *m_reader = nullptr;
    void buildStudyControls(QWidget *card, QWidget *topArea);

    // The study list (form1_study.cpp): Study opens its window and says how
    // many items are due; ☆ on the card and the memo's menu add to it.
    void btStudyClick();
    void btAddToStudyClick();
    // Adds a character or word and says so on the status line; the other
    // windows (the reader) ask for it too.
    void addToStudy(const QString &text);
    StudyList &studyList(); // made on first use; opens nothing
    StudyWindow *studyWindow() const { return m_studyWindow; }
    QPushButton *btStudy = nullptr, *btAddToStudy = nullptr;
    // Looking up text selected in other programs: its switch under the
    // memo (ui/selectionlookupswitch), answered in form1_lookup.cpp.
    void buildLookupControls(QWidget *parent);
    SelectionLookupSwitch *selectionLookup() const { return m_lookup; }
    QToolButton *btLookUp = nullptr;
    // A window's first place (the radical chart's, the writing quiz's):
    // beside the card, on the screen.
    void placeBesideCard(QWidget *window);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void anchorCard();
    void setUpDiscoverability();
    void connectHandlers();

    // The throwing cores of the loaders; the handlers show their errors.
    void loadDatabase(bool encoded);
    void loadCedict();
    // Says, once it is known, whether the dump written behind the window
    // at start-up failed.
    void collectDump();

    // An alert is highlighted until the next status replaces it. A status
    // lasts until the next action (a click or a key in the window), which
    // brings back the one that describes what is on show.
    void setStatus(const QString &text, bool repaintNow = false, bool alert = false);
    void describeOnShow(const QString &text, bool alert = false);
    void statusExpires();
    QString m_statusOnShow;
    QString m_cardStatus; // what the card and its lines are, for when the memo is emptied
    bool m_statusOnShowAlert = false;
    // A message goes to the start-up list, the sink, or a box.
    void tell(const QString &text, bool error);
    void showError(const QString &text);
    void showMessage(const QString &text);
    // Runs f, and shows the message of a failure instead of letting it end
    // the event.
    void guarded(const std::function<void()> &f);
    void stepTo(int newIdx);
    void showMemoLines(const QStringList &lines);
    // The memo's label: which lines begin with the character, where those
    // that contain it begin, and the page.
    void updateMemoLabel();
    // Makes the current character's cell the grid's current cell.
    void markCurrentCell();
    // The card's reading, meaning and glyph box for the word or character
    // on show (see cardFace).
    void showCardFace();
    QString m_cardWord; // the word the card shows; empty for a character

    // Command line.
    void setMode(std::uint8_t mode, const QString &label, const QString &prompt);
    void setSearchMode(std::uint8_t mode);
    // The choose step after a search mode's search: its mode and label.
    void enterChooseStep(std::uint8_t mode, int listed, int found);
    bool runCommandWord();
    void runSearch(std::uint8_t mode);
    void ChooseResult();
    void notFound(const QString &text);
    // Result lists (resultlists.cpp): kept, shown, chosen from by number or
    // by a double-click or Enter on a line, and brought back by Back.
    void showList(int number);
    void listResults(const std::vector<SearchHit> &hits);
    bool chooseNumber(int n);
    void memoLineActivated(int line);
    bool choosing() const;
    // Ends a choose step that other ways of showing a character leave
    // behind, and a label about a search that found nothing.
    void leaveChooseStep();
    void sayPlainMode();
    // Pinyin shown with tone marks or numbers, as the setting says.
    void applyPinyinStyle();
    QStringList shownMemoLines(const QStringList &lines) const;
    void showRow(int row);
    void putWordLinesFirst(const QString &word);
    void showHelp();

    // Sound and history.
    void buildSoundAndHistoryControls();
    void connectSoundAndHistory();
    void speakSyllables(const std::function<QString()> &syllables);
    void recordShown();        // after every change of the card
    void restoreLastShown();   // at the end of start-up
    void moveInHistory(int position);
    void updateHistoryButtons();
    SpeechPlayer *m_speech = nullptr;
    QSettings *m_settings = nullptr; // the last character shown, for the next start
    History m_history;
    bool m_historyReady = false; // start-up over: record and remember
    bool m_movingInHistory = false;

    void updateStudyButton();
    // ☆, or ★ when what the card shows is in the study list already.
    void updateStarButton(const QString &item);
    StudyList *m_study = nullptr;
    StudyWindow *m_studyWindow = nullptr;

    void restoreSelectionLookup();
    SelectionLookupSwitch *m_lookup = nullptr;

    TformEnlarge *m_enlarge = nullptr;
    QStringList *m_startNotes = nullptr; // messages held back during start-up
    std::function<void()> m_whileLoading;
    bool m_framed = false; // the first frame was drawn
    std::vector<std::pair<int, std::function<void()>>> m_afterFrame;
    std::vector<SearchHit> m_resultHits; // the chosen-from list's hits in list order, kept apart from the memo lines
    ResultLists m_lists;  // the last searches' lists, for Back
    int m_listOnShow = 0; // the list the memo shows; 0 for dictionary lines
    int m_ownLines = 0;   // the memo's lines that begin with the character
    std::uint8_t m_modeBeforeEnglish = 1;

    // The radical table the card reads, asked for a moment after the first
    // character is shown (form1_radicals.cpp).
    std::shared_ptr<const RadicalTable> m_radicals;
    bool m_radicalsAsked = false;
    void takeRadicalTable();
};

// Sets a label's text and sizes the label to it.
void setCaption(QLabel *label, const QString &text);
