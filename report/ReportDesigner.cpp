/*
 * Lets a user edit a report template visually. DesignerView keeps a working copy of the template
 * and draws its bands one under another, each with a title strip above it. Edits go through
 * change(), which pushes a full copy onto the undo history before applying an edit function. A
 * mouse drag records a single snapshot. The selection is a band index and an object index, with -1
 * meaning none. DesignerDialog puts the view in a scroll area next to a side panel. showSelection
 * copies the selection into the panel, applyFields writes the panel back through change(), and
 * closing asks about unsaved edits.
 */
#include "ReportDesigner.h"

#include "YUDlg.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace Report {
namespace {
// Beyond this many snapshots, the oldest is dropped from the undo history.
constexpr int kUndoDepth = 200;
// Side of the drawn resize square in pixels; the area that reacts to the mouse is twice as wide.
constexpr double kHandle = 6;
} // namespace

DesignerView::DesignerView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DesignerView"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    // The same gray that paintEvent uses around the page.
    p.setColor(QPalette::Window, QColor(0x9a, 0xa3, 0xad));
    setPalette(p);
}

void DesignerView::setTemplate(const Template& tpl)
{
    // A new template clears the undo history and the modified flag, and selects the first band
    // (none when there are no bands) with no object.
    t = tpl;
    history.clear();
    modified = false;
    band = t.bands.isEmpty() ? -1 : 0;
    object = -1;
    updateGeometry();
    // The view sits in a scroll area, so its size, not only its hint, sets the scroll range.
    resize(sizeHint());
    update();
    emit selectionChanged();
}

// Content top of band `index`: the top margin, plus each earlier band's title strip and height,
// plus its own title strip. For a margin of 20 and bands of 40 and 60, bandTop(2) is 20 +
// (kTitle+40) + (kTitle+60) + kTitle. With `index` equal to the band count, it is the last band's
// bottom plus one strip.
double DesignerView::bandTop(int index) const
{
    double y = t.margins.top();
    for (int i = 0; i < index && i < t.bands.size(); ++i)
        y += kTitle + t.bands[i].height;
    return y + kTitle;
}

QSize DesignerView::sizeHint() const
{
    // The stacked bands plus the bottom margin, never less than the page height, with 20 px spare
    // in each direction.
    const double h = bandTop(int(t.bands.size())) + t.margins.bottom();
    return QSize(int(t.pageSize.width()) + 20, int(qMax(h, t.pageSize.height())) + 20);
}

QRectF DesignerView::objectRect(int b, int o) const
{
    // Object rectangles are stored relative to their band's content corner at the left margin.
    return t.bands[b].objects[o].rect.translated(t.margins.left(), bandTop(b));
}

void DesignerView::select(int b, int o)
{
    // An out-of-range band clears the whole selection; an object counts only within the chosen
    // band.
    band = (b >= 0 && b < t.bands.size()) ? b : -1;
    object = (band >= 0 && o >= 0 && o < t.bands[band].objects.size()) ? o : -1;
    update();
    emit selectionChanged();
}

Object* DesignerView::currentObject()
{
    return (band >= 0 && object >= 0) ? &t.bands[band].objects[object] : nullptr;
}

Band* DesignerView::currentBand()
{
    return band >= 0 ? &t.bands[band] : nullptr;
}

// Each call is one undo step holding the whole template as it was before the edit, so undo
// restores it exactly.
void DesignerView::change(const std::function<void(Template&)>& edit)
{
    history << t;
    if (history.size() > kUndoDepth)
        history.removeFirst();
    edit(t);
    modified = true;
    updateGeometry();
    resize(sizeHint());
    update();
    emit changed();
}

// There is no redo; the modified flag stays set even when the undo returns to the saved state.
bool DesignerView::undo()
{
    if (history.isEmpty())
        return false;
    t = history.takeLast();
    modified = true;
    if (band >= t.bands.size())
        band = int(t.bands.size()) - 1;
    // The object index is kept when it still fits the band, even though it may now name a
    // different object.
    if (band < 0 || object >= t.bands[band].objects.size())
        object = -1;
    resize(sizeHint());
    update();
    emit changed();
    emit selectionChanged();
    return true;
}

void DesignerView::addObject(ObjectKind kind)
{
    // A new object needs a selected band and always goes into it.
    if (band < 0)
        return;
    const int b = band;
    change([b, kind](Template& tp) {
        Object o;
        o.kind = kind;
        const QString prefix = kind == ObjectKind::Text ? QStringLiteral("Memo")
                               : kind == ObjectKind::Line ? QStringLiteral("Line")
                               : kind == ObjectKind::Rect ? QStringLiteral("Rect")
                                                          : QStringLiteral("Picture");
        o.name = tp.unusedName(prefix);
        // A line starts as a 150-wide, zero-height rectangle at (8,8); other kinds start as 150×16
        // at (8,2), relative to the band.
        o.rect = kind == ObjectKind::Line ? QRectF(8, 8, 150, 0) : QRectF(8, 2, 150, 16);
        if (kind == ObjectKind::Text)
            o.text = QStringLiteral("Tekst");
        tp.bands[b].objects << o;
    });
    // The appended object is the band's last one, so that index selects it.
    select(b, int(t.bands[b].objects.size()) - 1);
}

void DesignerView::deleteObject()
{
    if (!currentObject())
        return;
    const int b = band, o = object;
    change([b, o](Template& tp) { tp.bands[b].objects.removeAt(o); });
    // After a removal, the band stays selected with no object.
    select(b, -1);
}

void DesignerView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Everything is painted gray first; then the page is painted white from the top down to the
    // bottom margin below the last band.
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(sizeHint())), QColor(0x9a, 0xa3, 0xad));
    const QRectF page(0, 0, t.pageSize.width(), bandTop(int(t.bands.size())) + t.margins.bottom());
    p.fillRect(page, Qt::white);
    const double left = t.margins.left(), width = t.pageSize.width() - t.margins.left() - t.margins.right();
    for (int b = 0; b < t.bands.size(); ++b) {
        const Band& bd = t.bands[b];
        const double top = bandTop(b);
        const QRectF title(left, top - kTitle, width, kTitle);
        // The title strip is highlighted only when the band itself is selected and no object is.
        p.fillRect(title, b == band && object < 0 ? QColor(0xff, 0xd8, 0x80) : QColor(0xe4, 0xe8, 0xee));
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(10);
        p.setFont(f);
        p.setPen(Qt::darkGray);
        // Shows the band type and name, then " (dataset)" only when a dataset is set and the
        // translated invisible note only when the band is hidden, e.g. "type: Band1 (Q)".
        p.drawText(title.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("%1: %2%3%4")
                       .arg(bandTypeName(bd.type), bd.name,
                            bd.dataset.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(bd.dataset),
                            bd.visible ? QString() : QCoreApplication::translate("Report", " – nevidljiva")));
        p.setPen(QPen(QColor(0xc0, 0xc8, 0xd0), 1, Qt::DashLine));
        p.drawRect(QRectF(left, top, width, bd.height));
        for (int o = 0; o < bd.objects.size(); ++o) {
            const Object& ob = bd.objects[o];
            const QRectF r = objectRect(b, o);
            // Hidden objects are drawn in light gray instead of their own colour.
            const QColor c = ob.visible ? ob.color : QColor(0xb0, 0xb0, 0xb0);
            switch (ob.kind) {
            case ObjectKind::Text: {
                if (ob.fill.isValid())
                    p.fillRect(r, ob.fill);
                QFont tf(ob.fontFamily);
                tf.setPointSizeF(ob.fontSize);
                tf.setBold(ob.bold);
                tf.setItalic(ob.italic);
                p.setFont(tf);
                p.setPen(c);
                // The clip keeps the text inside its rectangle; save and restore stop the clip
                // from reaching later objects.
                p.save();
                p.setClipRect(r);
                p.drawText(r.adjusted(2, 0, -2, 0), int(ob.align) | (ob.wordWrap ? Qt::TextWordWrap : 0), ob.text);
                p.restore();
                p.setPen(QPen(QColor(0xd0, 0xd0, 0xd0), 0, Qt::DotLine));
                p.drawRect(r);
                break;
            }
            case ObjectKind::Line:
                p.setPen(QPen(c, ob.lineWidth));
                // Top-left to bottom-right, so the zero-height rectangle of a new line draws a
                // horizontal line.
                p.drawLine(r.topLeft(), r.bottomRight());
                break;
            case ObjectKind::Rect:
                // The pen is at least 0.5 wide, so a rectangle with zero line width still shows.
                p.setPen(QPen(c, qMax(0.5, ob.lineWidth)));
                p.setBrush(ob.fill.isValid() ? QBrush(ob.fill) : QBrush(Qt::NoBrush));
                p.drawRect(r);
                p.setBrush(Qt::NoBrush);
                break;
            case ObjectKind::Picture: {
                // The picture is decoded from its stored bytes on every paint; with no usable
                // image, the source's name is drawn in brackets when one is set.
                const QImage img = QImage::fromData(ob.picture);
                if (!img.isNull())
                    p.drawImage(r, img);
                else if (!ob.source.isEmpty()) {
                    // Drawn only when printed: its name shows where it goes.
                    p.setPen(Qt::darkGray);
                    p.drawText(r, Qt::AlignCenter, QStringLiteral("[%1]").arg(ob.source));
                }
                p.setPen(QPen(Qt::gray, 0, Qt::DotLine));
                p.drawRect(r);
                break;
            }
            }
            // The selected object gets a 1 px outline just outside it and a filled handle centred
            // on its bottom-right corner.
            if (b == band && o == object) {
                p.setPen(QPen(QColor(0x00, 0x60, 0xd0), 1));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r.adjusted(-1, -1, 1, 1));
                p.fillRect(QRectF(r.bottomRight() - QPointF(kHandle / 2, kHandle / 2), QSizeF(kHandle, kHandle)),
                           QColor(0x00, 0x60, 0xd0));
            }
        }
    }
}

void DesignerView::mousePressEvent(QMouseEvent* e)
{
    setFocus();
    const QPointF pos = e->position();
    // Each press starts without a drag; only a press on the handle or on an object starts one.
    drag = Drag::None;
    // The selected object's resize handle first, then the top-most object under the mouse.
    if (Object* cur = currentObject()) {
        const QRectF r = objectRect(band, object);
        // The hit square is 2*kHandle wide and centred on the corner, so it is twice the drawn
        // handle.
        const QRectF handle(r.bottomRight() - QPointF(kHandle, kHandle), QSizeF(2 * kHandle, 2 * kHandle));
        if (handle.contains(pos)) {
            drag = Drag::Resize;
            dragStart = pos;
            dragOriginal = cur->rect;
            dragRecorded = false;
            return;
        }
    }
    // The search runs backwards, so objects drawn later, and so on top, win. Rectangles grow by 2
    // px so zero-height lines can still be hit.
    for (int b = int(t.bands.size()) - 1; b >= 0; --b) {
        for (int o = int(t.bands[b].objects.size()) - 1; o >= 0; --o) {
            if (objectRect(b, o).adjusted(-2, -2, 2, 2).contains(pos)) {
                select(b, o);
                drag = Drag::Move;
                dragStart = pos;
                dragOriginal = t.bands[b].objects[o].rect;
                dragRecorded = false;
                return;
            }
        }
    }
    // A press on a band's title strip or body selects that band; a press in the margins leaves the
    // selection as it was.
    for (int b = 0; b < t.bands.size(); ++b) {
        if (pos.y() >= bandTop(b) - kTitle && pos.y() < bandTop(b) + t.bands[b].height) {
            select(b, -1);
            return;
        }
    }
}

void DesignerView::mouseMoveEvent(QMouseEvent* e)
{
    // Nothing moves unless the left button is held and an object is selected.
    if (drag == Drag::None || !(e->buttons() & Qt::LeftButton) || !currentObject())
        return;
    const QPointF d = e->position() - dragStart;
    // Movement under 2 px (Manhattan distance) is ignored so a plain click is no edit. Past that,
    // a single snapshot covers the whole drag.
    if (!dragRecorded) {
        if (d.manhattanLength() < 2)
            return;
        history << t; // one undo step for the whole drag
        if (history.size() > kUndoDepth)
            history.removeFirst();
        dragRecorded = true;
    }
    Object* o = currentObject();
    // Offsets are measured from the press point against the original rectangle and rounded, so
    // nothing drifts. A press at (100,50) moved to (103.4,49.6) moves the object by (3,0).
    const double dx = std::round(d.x()), dy = std::round(d.y());
    if (drag == Drag::Move)
        o->rect.moveTopLeft(dragOriginal.topLeft() + QPointF(dx, dy));
    else
        o->rect.setSize(QSizeF(qMax(0.0, dragOriginal.width() + dx), qMax(0.0, dragOriginal.height() + dy)));
    // The edit bypasses change(), because the snapshot was already taken when the drag began.
    modified = true;
    update();
    emit changed();
}

void DesignerView::mouseReleaseEvent(QMouseEvent*)
{
    drag = Drag::None;
}

void DesignerView::keyPressEvent(QKeyEvent* e)
{
    // Undo works even with nothing selected.
    if (e->matches(QKeySequence::Undo)) {
        undo();
        return;
    }
    if (!currentObject()) {
        QWidget::keyPressEvent(e);
        return;
    }
    double dx = 0, dy = 0;
    switch (e->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    case Qt::Key_Delete:
        deleteObject();
        return;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    // Ctrl multiplies the step by 10, and Shift resizes instead of moving, so Ctrl+Shift+Right
    // widens the object by 10.
    if (e->modifiers() & Qt::ControlModifier) {
        dx *= 10;
        dy *= 10;
    }
    const int b = band, o = object;
    const bool resize = e->modifiers() & Qt::ShiftModifier;
    // Every arrow key press is its own undo step; sizes never drop below zero.
    change([=](Template& tp) {
        QRectF& r = tp.bands[b].objects[o].rect;
        if (resize)
            r.setSize(QSizeF(qMax(0.0, r.width() + dx), qMax(0.0, r.height() + dy)));
        else
            r.translate(dx, dy);
    });
}

DesignerDialog::DesignerDialog(const QString& p, QWidget* parent) : QDialog(parent), path(p)
{
    setObjectName(QStringLiteral("frmDizajner"));
    setWindowTitle(QCoreApplication::translate("Report", "Dizajn šablona – %1").arg(QDir::toNativeSeparators(path)));
    resize(1100, 720);
    // Created without a parent; the scroll area takes it through setWidget.
    designer = new DesignerView;
    auto* scroll = new QScrollArea;
    scroll->setWidget(designer);
    scroll->setBackgroundRole(QPalette::Dark);

    auto* panel = new QWidget;
    auto* form = new QFormLayout(panel);
    lblSelection = new QLabel;
    lblSelection->setWordWrap(true);
    edtText = new QPlainTextEdit;
    edtText->setObjectName(QStringLiteral("edtText"));
    edtText->setMaximumHeight(90);
    cbxFont = new QFontComboBox;
    cbxFont->setObjectName(QStringLiteral("cbxFont"));
    sedSize = new QDoubleSpinBox;
    sedSize->setObjectName(QStringLiteral("sedSize"));
    // Font size goes from 1 to 400 with one decimal; band height is a whole number from 0 to 5000.
    sedSize->setRange(1, 400);
    sedSize->setDecimals(1);
    cbxBold = new QCheckBox(QCoreApplication::translate("Report", "Podebljano"));
    cbxBold->setObjectName(QStringLiteral("cbxBold"));
    cbxVisible = new QCheckBox(QCoreApplication::translate("Report", "Vidljivo"));
    cbxVisible->setObjectName(QStringLiteral("cbxVisible"));
    sedBandHeight = new QDoubleSpinBox;
    sedBandHeight->setObjectName(QStringLiteral("sedBandHeight"));
    sedBandHeight->setRange(0, 5000);
    sedBandHeight->setDecimals(0);
    form->addRow(lblSelection);
    form->addRow(QCoreApplication::translate("Report", "Tekst:"), edtText);
    form->addRow(QCoreApplication::translate("Report", "Font:"), cbxFont);
    form->addRow(QCoreApplication::translate("Report", "Veličina:"), sedSize);
    form->addRow(cbxBold);
    form->addRow(cbxVisible);
    form->addRow(QCoreApplication::translate("Report", "Visina trake:"), sedBandHeight);
    const auto button = [form](const QString& name, const QString& text) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        // The buttons take no focus, so the view keeps the keyboard for the arrow, Delete and undo
        // keys after a click.
        b->setFocusPolicy(Qt::NoFocus);
        form->addRow(b);
        return b;
    };
    connect(button(QStringLiteral("btnDodajTekst"), QCoreApplication::translate("Report", "Dodaj tekst")), &QPushButton::clicked, this,
            [this] { designer->addObject(ObjectKind::Text); });
    connect(button(QStringLiteral("btnDodajLiniju"), QCoreApplication::translate("Report", "Dodaj liniju")), &QPushButton::clicked, this,
            [this] { designer->addObject(ObjectKind::Line); });
    connect(button(QStringLiteral("btnDodajOkvir"), QCoreApplication::translate("Report", "Dodaj okvir")), &QPushButton::clicked, this,
            [this] { designer->addObject(ObjectKind::Rect); });
    connect(button(QStringLiteral("btnObrisi"), QCoreApplication::translate("Report", "Obriši objekat [Del]")), &QPushButton::clicked,
            designer, &DesignerView::deleteObject);
    connect(button(QStringLiteral("btnPonisti"), QCoreApplication::translate("Report", "Poništi [Ctrl+Z]")), &QPushButton::clicked, designer,
            &DesignerView::undo);
    connect(button(QStringLiteral("btnSacuvaj"), QCoreApplication::translate("Report", "Sačuvaj [Ctrl+S]")), &QPushButton::clicked, this,
            [this] {
                QString e;
                if (!save(&e))
                    YUMessageDlg(e, mtWarning, mbOK, 0);
            });
    connect(button(QStringLiteral("btnZatvori"), QCoreApplication::translate("Report", "Zatvori")), &QPushButton::clicked, this,
            &QDialog::close);
    // Ctrl+S does the same as the save button.
    auto* save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this, [this] {
        QString e;
        if (!this->save(&e))
            YUMessageDlg(e, mtWarning, mbOK, 0);
    });

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(scroll, 1);
    panel->setFixedWidth(280);
    layout->addWidget(panel);

    connect(designer, &DesignerView::selectionChanged, this, &DesignerDialog::showSelection);
    // The panel is refilled after every change, including those made by applyFields; the `filling`
    // flag stops this from looping.
    connect(designer, &DesignerView::changed, this, &DesignerDialog::showSelection);
    connect(edtText, &QPlainTextEdit::textChanged, this, &DesignerDialog::applyFields);
    connect(cbxFont, &QFontComboBox::currentFontChanged, this, &DesignerDialog::applyFields);
    connect(sedSize, &QDoubleSpinBox::valueChanged, this, &DesignerDialog::applyFields);
    connect(cbxBold, &QCheckBox::toggled, this, &DesignerDialog::applyFields);
    connect(cbxVisible, &QCheckBox::toggled, this, &DesignerDialog::applyFields);
    connect(sedBandHeight, &QDoubleSpinBox::valueChanged, this, &DesignerDialog::applyFields);

    Template t;
    // When loading fails, the view stays empty, saving refuses, and closing does not ask;
    // `message` keeps the reason.
    ok = load(path, t, &message);
    if (ok)
        designer->setTemplate(t);
    showSelection();
}

bool DesignerDialog::save(QString* error)
{
    // A template that failed to load is never written over.
    if (!ok)
        return false;
    if (!Report::save(designer->templ(), path, error))
        return false;
    designer->setModified(false);
    return true;
}

void DesignerDialog::showSelection()
{
    // While set, the controls' change signals do not write back through applyFields.
    filling = true;
    Object* o = designer->currentObject();
    Band* b = designer->currentBand();
    lblSelection->setText(o ? QCoreApplication::translate("Report", "Objekat %1 (%2)").arg(o->name, objectKindName(o->kind))
                          : b ? QCoreApplication::translate("Report", "Traka %1").arg(b->name)
                              : QCoreApplication::translate("Report", "Ništa nije izabrano"));
    const bool text = o && o->kind == ObjectKind::Text;
    edtText->setEnabled(text);
    cbxFont->setEnabled(text);
    sedSize->setEnabled(text);
    cbxBold->setEnabled(text);
    cbxVisible->setEnabled(o || b);
    sedBandHeight->setEnabled(b);
    if (text) {
        // The text is replaced only when it differs, so typing in the field is not disturbed by
        // its own refill.
        if (edtText->toPlainText() != o->text)
            edtText->setPlainText(o->text);
        cbxFont->setCurrentFont(QFont(o->fontFamily));
        sedSize->setValue(o->fontSize);
        cbxBold->setChecked(o->bold);
    } else {
        edtText->clear();
    }
    cbxVisible->setChecked(o ? o->visible : b ? b->visible : false);
    // The band height is refreshed only when a band is selected.
    if (b)
        sedBandHeight->setValue(b->height);
    filling = false;
}

void DesignerDialog::applyFields()
{
    if (filling)
        return;
    const int bi = designer->selectedBand(), oi = designer->selectedObject();
    if (bi < 0)
        return;
    const QString text = edtText->toPlainText(), font = cbxFont->currentFont().family();
    const double size = sedSize->value(), height = sedBandHeight->value();
    const bool bold = cbxBold->isChecked(), visible = cbxVisible->isChecked();
    // Every call writes all the panel's values, including the band height while an object is
    // edited. Each call is a separate undo step, so each keystroke in the text field is one.
    designer->change([=](Template& t) {
        Band& b = t.bands[bi];
        b.height = height;
        // With only a band selected, the visibility box sets the band's visibility.
        if (oi < 0) {
            b.visible = visible;
            return;
        }
        Object& o = b.objects[oi];
        o.visible = visible;
        if (o.kind == ObjectKind::Text) {
            o.text = text;
            o.fontFamily = font;
            o.fontSize = size;
            o.bold = bold;
        }
    });
}

void DesignerDialog::closeEvent(QCloseEvent* e)
{
    // The question comes only when a loaded template is modified. Cancel or a failed save keeps
    // the dialog open; No closes it without saving.
    if (ok && designer->isModified()) {
        const int r = YUMessageDlg(QCoreApplication::translate("Report", "Šablon je izmenjen. Da li želite da sačuvate izmene?"),
                                   mtConfirmation, mbYes | mbNo | mbCancel, 0);
        if (r == mrCancel) {
            e->ignore();
            return;
        }
        if (r == mrYes) {
            QString err;
            if (!save(&err)) {
                YUMessageDlg(err, mtWarning, mbOK, 0);
                e->ignore();
                return;
            }
        }
    }
    QDialog::closeEvent(e);
}

} // namespace Report
