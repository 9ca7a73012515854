// The main window: the character card, the page grid, the dictionary memo,
// the command line with its keypad, and the status line. Its handlers are
// spread over files named after what they do (card, navigation, page grid,
// memo, loaders, command line, keypad).
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <vector>

class GbPageGrid;
class HandwritingPad;
class MemoView;
class TformEnlarge;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // Builds the window and runs the start-up sequence (FormCreate).
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    TformEnlarge *enlargeForm() const { return m_enlarge; }

    // Operations the other windows and the command line use.
    void ShowProps();
    void showGBGrid();
    void ReadCedicFile();
    void ReadGBDatabase();
    void GotoGlyph(const QString &glyph);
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
    std::vector<QPushButton *> keypad; // the 43 keys of the on-screen keypad

    // Ways to a character that cannot be typed: drawing it, or its English
    // meaning (form1_handwriting.cpp, englishmode.cpp).
    void btHandwritingClick();
    void btEnglishClick();
    void enterEnglishMode();
    void SearchEnglish();
    void ChooseEnglish();
    QPushButton *btHandwriting = nullptr, *btEnglish = nullptr;
    HandwritingPad *handwritingPad = nullptr; // made on first use
    QStringList englishResults;
    void buildFindControls();
    QPoint padPlace(const QSize &pad) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void connectHandlers();
    void setKeypadCaptions();

    // The throwing cores of the loaders; the handlers show their errors.
    void loadDatabase(bool encoded);
    void loadCedict();

    void setStatus(const QString &text, bool repaintNow = false);
    // A message goes to the start-up list, the sink, or a box.
    void tell(const QString &text, bool error);
    void showError(const QString &text);
    void showMessage(const QString &text);
    // Runs f, and shows the message of a failure instead of letting it end
    // the event.
    void guarded(const std::function<void()> &f);
    void stepTo(int newIdx);
    void showMemoLines(const QStringList &lines);

    // Command line.
    void setMode(std::uint8_t mode, const QString &label, const QString &prompt);
    void ChooseResult();
    void SearchPinyin();
    void SearchWubi();
    void SearchFourCorner();
    void listResults(const QStringList &lines);

    TformEnlarge *m_enlarge = nullptr;
    QStringList *m_startNotes = nullptr; // messages held back during start-up
    QStringList m_glyphResults; // pinyin and wubi hits, kept apart from the memo lines
};

// Sets a label's text and sizes the label to it.
void setCaption(QLabel *label, const QString &text);
