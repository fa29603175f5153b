/*
 * Draws pictures into an in-memory RGB32 image filled with the background colour. A QPainter on
 * the image is created lazily by the first drawing call, and endPainting ends it before direct
 * pixel writes, image(), saveBmp and destruction. Pen, brush and font are kept in fields and
 * applied on each drawing call. Text arrives as single-byte strings and is read as Latin-1.
 */
#include "pictures/qt_canvas.h"

#include "common/io_error.h"
#include "common/text_file.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QString>

namespace tolvar {

namespace {
QColor toQColor(Rgb c)
{
    return QColor(c.r, c.g, c.b);
}

// Latin-1 maps each byte to one character, so no byte of the text is rejected.
QString fromSingleByte(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

QFont pictureFont(const FontStyle& style)
{
    // The style hint lets Qt fall back to a sans-serif font where this family is absent.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(style.pointSize);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    return font;
}

QtCanvas::QtCanvas(int width, int height, Rgb background)
    : image_(width, height, QImage::Format_RGB32), font_(pictureFont(FontStyle{}))
{
    image_.fill(toQColor(background));
}

QtCanvas::~QtCanvas()
{
    endPainting();
}

QPainter& QtCanvas::painter()
{
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&image_);
        // Shapes are drawn without antialiasing so that lines and rectangles keep exact pixels,
        // while text is smoothed.
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::TextAntialiasing, true);
    }
    return *painter_;
}

void QtCanvas::endPainting()
{
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
}

int QtCanvas::width() const
{
    return image_.width();
}

int QtCanvas::height() const
{
    return image_.height();
}

void QtCanvas::setPen(Rgb color, int width)
{
    penColor_ = toQColor(color);
    // Widths below 1 become 1; for example, 0 or −3 draws a 1-pixel line.
    penWidth_ = width < 1 ? 1 : width;
}

void QtCanvas::setBrush(Rgb color)
{
    brushColor_ = toQColor(color);
}

void QtCanvas::setFont(const FontStyle& font)
{
    font_ = pictureFont(font);
    fontColor_ = toQColor(font.color);
}

void QtCanvas::fillRect(int x1, int y1, int x2, int y2)
{
    // An empty or inverted rectangle draws nothing; for example, x1 = x2 = 5.
    if (x2 <= x1 || y2 <= y1)
        return;
    painter().fillRect(QRect(x1, y1, x2 - x1, y2 - y1), brushColor_);
}

void QtCanvas::rectangle(int x1, int y1, int x2, int y2)
{
    if (x2 <= x1 || y2 <= y1)
        return;
    QPainter& p = painter();
    p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), brushColor_);
    p.setPen(QPen(penColor_, 1));
    p.setBrush(Qt::NoBrush);
    // The outline is one pixel smaller so it lies inside the filled area. For example, x from 10
    // to 20 fills pixels 10 to 19, and the 1-pixel outline spans pixels 10 to 19 as well.
    p.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void QtCanvas::line(int x1, int y1, int x2, int y2)
{
    QPainter& p = painter();
    QPen pen(penColor_, penWidth_);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawLine(x1, y1, x2, y2);
}

void QtCanvas::setPixel(int x, int y, Rgb color)
{
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return;
    // The painter is ended before the image is written directly, and the next drawing call starts
    // a new one.
    endPainting();
    image_.setPixel(x, y, qRgb(color.r, color.g, color.b));
}

void QtCanvas::text(int x, int y, std::string_view text)
{
    QPainter& p = painter();
    p.setFont(font_);
    p.setPen(fontColor_);
    const QFontMetrics metrics(font_, &image_);
    // y is the top of the text; adding the ascent turns it into the baseline that drawText
    // expects.
    p.drawText(x, y + metrics.ascent(), fromSingleByte(text));
}

int QtCanvas::textWidth(std::string_view text)
{
    return QFontMetrics(font_, &image_).horizontalAdvance(fromSingleByte(text));
}

int QtCanvas::textHeight(std::string_view)
{
    return QFontMetrics(font_, &image_).height();
}

void QtCanvas::saveBmp(const std::filesystem::path& path)
{
    // The image is encoded as BMP in memory and then written to the path. Both an encoding failure
    // and a write failure become an IoError naming the path.
    endPainting();
    // Encoded in memory and written by the program's own writer, which
    // neither follows a link nor writes into anything but a file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image_.save(&buffer, "BMP"))
        throw IoError(path.string(), "cannot write the picture");
    try {
        writeTextFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const IoError& e) {
        throw IoError(path.string(), "cannot write the picture: " + e.reason());
    }
}

const QImage& QtCanvas::image()
{
    endPainting();
    return image_;
}

}  // namespace tolvar
