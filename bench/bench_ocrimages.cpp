// Renders screen-like pictures of text for the OCR measurement
// (bench/ocr-accuracy): one picture for each line read from standard
// input, NAME<TAB>FONT<TAB>PIXELS<TAB>dark|light<TAB>png|jpg<TAB>WIDTHxHEIGHT
// (0x0 fits the text)<TAB>TEXT with \n between lines. Writes OUTDIR/NAME.
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_ocrimages OUTDIR < PICTURES\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    QTextStream in(stdin);
    int written = 0;
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(u'\t');
        if (f.size() != 7)
            continue;
        QFont font(f[1]);
        font.setPixelSize(f[2].toInt());
        const bool dark = f[3] == u"dark";
        const QStringList lines = f[6].split(QStringLiteral("\\n"));
        const QFontMetrics m(font);
        const int step = m.height() * 3 / 2;
        const int pad = m.height();
        QSize size(f[5].section(u'x', 0, 0).toInt(), f[5].section(u'x', 1, 1).toInt());
        if (size.isEmpty()) {
            int w = 0;
            for (const QString &l : lines)
                w = std::max(w, m.horizontalAdvance(l));
            size = QSize(w + 2 * pad, step * int(lines.size()) + 2 * pad - (step - m.height()));
        }
        QImage image(size, QImage::Format_RGB32);
        // Interface colours: a light or a dark theme's window and text.
        image.fill(dark ? QColor(0x2b, 0x2b, 0x2b) : QColor(0xf6, 0xf5, 0xf4));
        QPainter p(&image);
        p.setFont(font);
        p.setPen(dark ? QColor(0xe0, 0xe0, 0xe0) : QColor(0x2e, 0x34, 0x36));
        // A fixed-size canvas is a screen: columns of lines, left to right.
        int x = pad, y = pad;
        for (const QString &l : lines) {
            if (y + m.height() > size.height() - pad / 2) {
                x += size.width() / 2;
                y = pad;
            }
            p.drawText(x, y + m.ascent(), l);
            y += step;
        }
        p.end();
        const QString path = outDir + u'/' + f[0];
        if (!image.save(path, f[4] == u"jpg" ? "JPEG" : "PNG", f[4] == u"jpg" ? 80 : -1)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        ++written;
    }
    std::printf("%d pictures\n", written);
    return 0;
}
