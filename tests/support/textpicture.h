// Pictures of Chinese text for the OCR tests, drawn as a screen shows it.
#pragma once

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>

// Lines of interface text as a screen shows them, in a light or a dark theme.
inline QImage rendered(const QStringList &lines, const QString &family, int pixels, bool dark)
{
    QFont font(family);
    font.setPixelSize(pixels);
    const QFontMetrics m(font);
    int w = 0;
    for (const QString &l : lines)
        w = std::max(w, m.horizontalAdvance(l));
    const int step = m.height() * 3 / 2;
    QImage image(w + 2 * m.height(), step * int(lines.size()) + m.height(), QImage::Format_RGB32);
    image.fill(dark ? QColor(0x2b, 0x2b, 0x2b) : QColor(0xf6, 0xf5, 0xf4));
    QPainter p(&image);
    p.setFont(font);
    p.setPen(dark ? QColor(0xe0, 0xe0, 0xe0) : QColor(0x2e, 0x34, 0x36));
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(m.height(), m.height() / 2 + i * step + m.ascent(), lines[i]);
    return image;
}

inline QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}
