// The dictionary memo in a large font, in a window of its own that follows
// the main window's memo.
#pragma once

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

class TForm1;

class TformEnlarge : public QWidget {
    Q_OBJECT
public:
    explicit TformEnlarge(TForm1 *main);

    void FormShow();
    void FormClick();
    void Button1Click();
    void btMemoUp2Click();
    void btMemoDown2Click();
    void Timer1Timer();

    QPlainTextEdit *EnlargeMemopad;
    QPushButton *btMemoUp2, *Button1, *btMemoDown2;
    QTimer *Timer1;

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void copyMemo();
    TForm1 *m_main;
};
