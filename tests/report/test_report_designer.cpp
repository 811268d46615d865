// The template designer: select, move and resize with the mouse and the keys, edit text,
// font and band height, add and delete objects, undo, save; a damaged file is refused.
#include "ReportDesigner.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace Report;

class TestReportDesigner : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void keysMoveAndResize();
    void mouseSelectsDragsAndResizes();
    void editsAddsDeletesUndoesAndSaves();
    void damagedTemplateIsRefused();

private:
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<ScriptedDialogs> dialogs;
    QString path;
    QPoint centreOf(DesignerView* v, const QString& name);
};

// Runs before every test function, so each test works on its own copy of the template in a fresh
// folder; the copy is made readable and writable by its owner so that saving into it can succeed.
void TestReportDesigner::init()
{
    folder = std::make_unique<TestFolder>();
    dialogs = std::make_unique<ScriptedDialogs>();
    path = folder->file(QStringLiteral("StampanjeRezultata.frf"));
    QVERIFY(QFile::copy(QStringLiteral(LABHOST_TEMPLATES "/StampanjeRezultata.frf"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// Runs after every test function; the dialogs are released before the folder, so the folder with
// the template copy is the last thing removed.
void TestReportDesigner::cleanup()
{
    dialogs.reset();
    folder.reset();
}

// Gives the point, in view coordinates, at the centre of the first object with this name; an
// object's rect is relative to its band, so it is shifted right by the left margin and down by the
// band's top. For example, rect (10, 5, 100, 20) with left margin 20 and band top 200 becomes (30,
// 205, 100, 20), centre (80, 215).
QPoint TestReportDesigner::centreOf(DesignerView* v, const QString& name)
{
    const Template& t = v->templ();
    for (int b = 0; b < t.bands.size(); ++b)
        for (const Object& o : t.bands[b].objects)
            if (o.name == name)
                return o.rect.translated(t.margins.left(), v->bandTop(b)).center().toPoint();
    // No object of that name gives a default QPoint, that is (0, 0).
    return {};
}

// Arrows move the selected object one unit per press, Shift with an arrow changes its size, and
// Control with an arrow moves it in larger steps.
void TestReportDesigner::keysMoveAndResize()
{
    DesignerDialog d(path);
    QVERIFY(d.loaded());
    DesignerView* v = d.view();
    d.show();
    // The view must be shown and exposed before the clicks, or the simulated mouse events have no
    // window to land on.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTest::mouseClick(v, Qt::LeftButton, {}, centreOf(v, QStringLiteral("Laborant")));
    QVERIFY(v->currentObject());
    QCOMPARE(v->currentObject()->name, QStringLiteral("Laborant"));
    const QRectF before = v->currentObject()->rect;
    QTest::keyClick(v, Qt::Key_Right);
    QTest::keyClick(v, Qt::Key_Down);
    QTest::keyClick(v, Qt::Key_Down);
    // One Right and two Downs give an offset of (1, 2) from where the object started.
    QCOMPARE(v->currentObject()->rect.topLeft(), before.topLeft() + QPointF(1, 2));
    QTest::keyClick(v, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(v->currentObject()->rect.size(), before.size() + QSizeF(1, 0));
    // The object already sits one unit right of its start, so ending 9 units left of it means
    // Control with Left moved it 10 units: +1 − 10 = −9.
    QTest::keyClick(v, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(v->currentObject()->rect.left(), before.left() - 9);
}

// Dragging the body of an object moves it and dragging its bottom right corner resizes it; a whole
// drag is one undo step.
void TestReportDesigner::mouseSelectsDragsAndResizes()
{
    DesignerDialog d(path);
    DesignerView* v = d.view();
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const QPoint c = centreOf(v, QStringLiteral("Nacelnik"));
    const QRectF before = v->templ().findObject(QStringLiteral("Nacelnik"))->rect;
    // Two intermediate moves are sent so the drag is followed step by step; the result must equal
    // the final offset from the press point, (30, 10), not the sum of the steps.
    QTest::mousePress(v, Qt::LeftButton, {}, c);
    QTest::mouseMove(v, c + QPoint(15, 5));
    QTest::mouseMove(v, c + QPoint(30, 10));
    QTest::mouseRelease(v, Qt::LeftButton, {}, c + QPoint(30, 10));
    QCOMPARE(v->templ().findObject(QStringLiteral("Nacelnik"))->rect.topLeft(), before.topLeft() + QPointF(30, 10));
    // The handle at the bottom right corner resizes.
    const QRectF moved = v->templ().findObject(QStringLiteral("Nacelnik"))->rect;
    // Finds the index of DetailFooter1, the band whose top is used to place Nacelnik's corner; if
    // no band has that name, the loop leaves b equal to the band count.
    int b = 0;
    for (; b < v->templ().bands.size(); ++b)
        if (v->templ().bands[b].name == QStringLiteral("DetailFooter1"))
            break;
    // The corner is converted from band coordinates to view coordinates in the same way as
    // centreOf.
    const QPoint corner = (moved.bottomRight() + QPointF(v->templ().margins.left(), v->bandTop(b))).toPoint();
    QTest::mousePress(v, Qt::LeftButton, {}, corner);
    QTest::mouseMove(v, corner + QPoint(10, 6));
    QTest::mouseMove(v, corner + QPoint(20, 6));
    QTest::mouseRelease(v, Qt::LeftButton, {}, corner + QPoint(20, 6));
    // Only the size changes: the press at the corner grabs the resize handle, so the top left
    // stays where the move left it.
    QCOMPARE(v->templ().findObject(QStringLiteral("Nacelnik"))->rect.size(), moved.size() + QSizeF(20, 6));
    // The whole drag is one step back.
    QVERIFY(v->undo());
    // Undo gives back the rect after the move, so only the resize is rolled back, although the
    // resize drag sent two mouse moves.
    QCOMPARE(v->templ().findObject(QStringLiteral("Nacelnik"))->rect, moved);
}

// Edits made in the property widgets go straight into the selected object or its band; the changes
// must then survive saving and reloading, and closing afterwards must show no question.
void TestReportDesigner::editsAddsDeletesUndoesAndSaves()
{
    DesignerDialog d(path);
    DesignerView* v = d.view();
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTest::mouseClick(v, Qt::LeftButton, {}, centreOf(v, QStringLiteral("Zaglavlje1")));
    QCOMPARE(v->currentObject()->name, QStringLiteral("Zaglavlje1"));
    // The editing widgets are found by their object names; a renamed widget makes findChild return
    // null and the test crash here.
    auto* text = d.findChild<QPlainTextEdit*>(QStringLiteral("edtText"));
    auto* size = d.findChild<QDoubleSpinBox*>(QStringLiteral("sedSize"));
    auto* visible = d.findChild<QCheckBox*>(QStringLiteral("cbxVisible"));
    auto* height = d.findChild<QDoubleSpinBox*>(QStringLiteral("sedBandHeight"));
    text->setPlainText(QStringLiteral("Laboratorija Čačak – Đurđevdan"));
    size->setValue(18);
    QCOMPARE(v->currentObject()->text, QStringLiteral("Laboratorija Čačak – Đurđevdan"));
    QCOMPARE(v->currentObject()->fontSize, 18.0);
    // The band height applies to the band of the selected object; after saving it is read back
    // from PageHeader1, the band that holds Zaglavlje1.
    height->setValue(130);
    QCOMPARE(v->currentBand()->height, 130.0);

    // Add a text (a signature line of the laboratory's own) and delete another object.
    const int before = int(v->currentBand()->objects.size());
    // The new object is added to the current band and becomes the selected object, which is why
    // its name is read from currentObject right after.
    d.findChild<QPushButton*>(QStringLiteral("btnDodajTekst"))->click();
    QCOMPARE(int(v->currentBand()->objects.size()), before + 1);
    const QString added = v->currentObject()->name;
    QVERIFY(added.startsWith(QStringLiteral("Memo")));
    QTest::mouseClick(v, Qt::LeftButton, {}, centreOf(v, QStringLiteral("Zaglavlje2")));
    // Delete removes the selected object and Control+Z brings it back, so Zaglavlje2 must still be
    // in the saved file.
    QTest::keyClick(v, Qt::Key_Delete);
    QVERIFY(!v->templ().findObject(QStringLiteral("Zaglavlje2")));
    QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(v->templ().findObject(QStringLiteral("Zaglavlje2")));

    QTest::mouseClick(v, Qt::LeftButton, {}, centreOf(v, QStringLiteral("Laborant")));
    visible->setChecked(false);
    QVERIFY(!v->templ().findObject(QStringLiteral("Laborant"))->visible);

    QString error;
    // The file is read back with the engine's own load into a separate Template, so the checks see
    // what was written to disk and not the dialog's state in memory.
    QVERIFY2(d.save(&error), qPrintable(error));
    Template saved;
    QVERIFY(load(path, saved, &error));
    QCOMPARE(saved.findObject(QStringLiteral("Zaglavlje1"))->text, QStringLiteral("Laboratorija Čačak – Đurđevdan"));
    QCOMPARE(saved.findObject(QStringLiteral("Zaglavlje1"))->fontSize, 18.0);
    QCOMPARE(saved.findBand(QStringLiteral("PageHeader1"))->height, 130.0);
    QVERIFY(saved.findObject(added));
    QVERIFY(saved.findObject(QStringLiteral("Zaglavlje2")));
    QVERIFY(!saved.findObject(QStringLiteral("Laborant"))->visible);
    // Closing after saving asks nothing.
    d.close();
    // dialogs records every message box shown, so an empty list means nothing was asked when
    // closing.
    QVERIFY(dialogs->shown.isEmpty());
}

// A cut-off XML file must not load, the error must name the file in the platform's path notation,
// and saving must be refused.
void TestReportDesigner::damagedTemplateIsRefused()
{
    QFile f(path);
    // Truncate makes the file hold only the damaged text, whose length is compared again at the
    // end.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("<LabReport version=\"1\"><Page width=\"794\"");
    f.close();
    DesignerDialog d(path);
    QVERIFY(!d.loaded());
    QVERIFY2(d.error().contains(QDir::toNativeSeparators(path)), qPrintable(d.error()));
    QString error;
    QVERIFY(!d.save(&error));
    // The damaged file is left for the laboratory to look at, not overwritten.
    QCOMPARE(QFileInfo(path).size(), qint64(strlen("<LabReport version=\"1\"><Page width=\"794\"")));
}

QTEST_MAIN(TestReportDesigner)
#include "test_report_designer.moc"
