/*
 * Builds a fixed-size, frameless splash window with a grey background and four text labels. Each
 * label sits at an absolute pixel position and uses a pixel-sized font from pixelFont. The bottom
 * label gets its own light blue background so that the loading notice stands out from the grey.
 */
#include "splash.h"

#include "fonts.h"

#include <QLabel>

TSplashForm::TSplashForm(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    setWindowTitle(QStringLiteral("Welcome from Varnholt"));
    setFixedSize(450, 300);
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(0xA0, 0xA0, 0xA4));
    setPalette(grey);

    // Each label is created as a child of the window, so Qt deletes it along with the splash. Its
    // object name lets it be found by name later.
    auto label = [this](const char *name, const QString &text, QRect geometry, const QFont &font) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(geometry);
        l->setFont(font);
        return l;
    };
    const QString times = QStringLiteral("Times New Roman");
    label("Label2", QStringLiteral("Tavrel"), {11, 49, 431, 73}, pixelFont(times, 64));
    label("Label3", QStringLiteral("Chinese Character Browser and Dictionary "), {48, 128, 359, 23}, pixelFont(times, 21));
    QLabel *l4 = label("Label4", QStringLiteral("contains 6763 characters and 30000+ dictionary entries"),
                       {88, 160, 262, 13}, pixelFont(QStringLiteral("MS Sans Serif"), 11));
    // adjustSize replaces the given width and height with the text's own size, so only the
    // top-left corner of the geometry above still counts.
    l4->adjustSize();
    QLabel *l1 = label("Label1", QStringLiteral("Please Wait several minutes,  Tavrel is loading database ..."),
                       {56, 272, 339, 15}, pixelFont(times, 13));
    // A label does not paint its background unless asked to, so without this line the palette
    // colour set below would not show.
    l1->setAutoFillBackground(true);
    QPalette sky = l1->palette();
    sky.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0));
    l1->setPalette(sky);
}
