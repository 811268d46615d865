#pragma once
// The template designer: the bands of a template drawn one under the other with their
// objects; select, move and resize with the mouse or the arrow keys (Shift resizes), edit
// text, font, visibility and band height, add and delete objects, undo, save.
#include "ReportTemplate.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace Report {

class DesignerView : public QWidget
{
    Q_OBJECT
public:
    explicit DesignerView(QWidget* parent = nullptr);

    void setTemplate(const Template& t);
    const Template& templ() const { return t; }

    // The selection: a band, and within it an object (-1: the band itself).
    int selectedBand() const { return band; }
    int selectedObject() const { return object; }
    void select(int bandIndex, int objectIndex);
    Object* currentObject();
    Band* currentBand();

    // Every change goes through here, so it can be undone.
    void change(const std::function<void(Template&)>& edit);
    bool undo();
    bool canUndo() const { return !history.isEmpty(); }
    bool isModified() const { return modified; }
    void setModified(bool m) { modified = m; }

    void addObject(ObjectKind kind);
    void deleteObject();

    // Where a band starts on the drawing, in report units.
    double bandTop(int index) const;
    QSize sizeHint() const override;

signals:
    void selectionChanged();
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static constexpr double kTitle = 16; // the strip with a band's name above it
    QRectF objectRect(int b, int o) const;
    Template t;
    QList<Template> history;
    int band = -1;
    int object = -1;
    bool modified = false;
    enum class Drag { None, Move, Resize } drag = Drag::None;
    QPointF dragStart;
    QRectF dragOriginal;
    bool dragRecorded = false;
};

class DesignerDialog : public QDialog
{
    Q_OBJECT
public:
    // Opens the template at `path`; see loaded() and error().
    explicit DesignerDialog(const QString& path, QWidget* parent = nullptr);
    bool loaded() const { return ok; }
    QString error() const { return message; }
    DesignerView* view() const { return designer; }
    bool save(QString* error = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showSelection();
    void applyFields();
    QString path;
    bool ok = false;
    QString message;
    bool filling = false;
    DesignerView* designer = nullptr;
    QLabel* lblSelection = nullptr;
    QPlainTextEdit* edtText = nullptr;
    QFontComboBox* cbxFont = nullptr;
    QDoubleSpinBox* sedSize = nullptr;
    QCheckBox* cbxBold = nullptr;
    QCheckBox* cbxVisible = nullptr;
    QDoubleSpinBox* sedBandHeight = nullptr;
};

} // namespace Report
