// Without the handwriting model the Draw button says where it looked and
// turns off; nothing else changes.
#include "fixtures.h"
#include "form1.h"
#include "handwritingpad.h"

#include <QtTest>

class TestNoModel : public QObject {
    Q_OBJECT
private slots:
    void padOffRestWorks();
};

void TestNoModel::padOffRestWorks()
{
    const QString path = QStringLiteral("/nonexistent/handwriting-zh_CN.model");
    qputenv("TAVREL_HANDWRITING_MODEL", path.toLocal8Bit());
    Workdir dir;
    const std::vector<gbDBrec> rows = syntheticRows(20);
    dir.writeDatabase(rows);
    dir.writeDictionary({});
    QStringList messages;
    TForm1::setMessageSink([&](const QString &m) { messages.append(m); });
    resetTables();
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    messages.clear();

    auto *draw = form.findChild<QPushButton *>(QStringLiteral("btHandwriting"));
    QVERIFY(draw->isEnabled());
    draw->click();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(path), qPrintable(messages.first()));
    QVERIFY(!draw->isEnabled());
    QVERIFY(draw->toolTip().contains(path));
    QVERIFY(!form.findChild<HandwritingPad *>());

    // The glyph search still works.
    form.Myglyph->setText(rows[5].gbUCGlyph);
    form.TntButton7->click();
    QCOMPARE(form.btGB->text(), rows[5].gbUCGlyph);
    QCOMPARE(messages.size(), 1);
    TForm1::setMessageSink({});
}

QTEST_MAIN(TestNoModel)
#include "test_nomodel.moc"
