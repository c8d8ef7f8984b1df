/*
 * Builds a widget of fixed-position labels that shows a file path and record counts for each file
 * type and data type. The constructor fills it once, and SetData can refill it later. Only the
 * path and thirteen count labels change; the headings stay fixed. The counts arrive as one indexed
 * array: a total and a valid count for each of *.MST, *.PMG, *.TXT and *.ELM, then single counts
 * for master, product, mineral, gas and element.
 */
#include "systemdialog.h"

#include <QFile>
#include <QFrame>
#include <QLabel>

#include "formwidgets.h"

namespace {

// Headings stand on a raised panel; the path and the counts have no frame.
QLabel* make_label(QWidget* parent, const char* object_name, const char* text, int x, int y,
                   int w, int h, bool heading)
{
    // A heading gets a raised panel frame and any other label gets none; the style reaches
    // form_label as a plain int.
    return form_label(parent, object_name, text, x, y, w, h,
                      heading ? int(QFrame::Panel | QFrame::Raised) : int(QFrame::NoFrame));
}

// Wide enough for every digit of a count up to a million records; the
// columns leave the room.
QLabel* make_count(QWidget* parent, const char* object_name, int x, int y)
{
    // Each count shows "0" until SetData sets it. It sits 10 pixels below the top of its row's
    // heading: with a heading at y 160 and height 30, the count is at y 170 with height 20.
    return make_label(parent, object_name, "0", x, y, 100, 20, false);
}

} // namespace

SystemDialogData::SystemDialogData(QWidget* parent, const char* name) : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    resize(530, 560);
    setMinimumSize(0, 0);
    // A minimum of 0 by 0 and a maximum of 32767 by 32767 leave the widget free to resize.
    setMaximumSize(32767, 32767);

    make_label(this, "Label_216", "File Path ", 20, 10, 100, 30, true);
    path_label = make_label(this, "Label_217", "name ", 30, 50, 470, 30, false);
    make_label(this, "Label_218", "File Type", 20, 90, 100, 30, true);
    make_label(this, "Label_219", "Records Total", 140, 90, 110, 30, true);
    make_label(this, "Label_220", "Records Valid", 270, 90, 120, 30, true);
    make_label(this, "Label_221", "*.MST", 20, 160, 100, 30, true);
    make_label(this, "Label_222", "*.PMG", 20, 190, 100, 30, true);
    make_label(this, "Label_223", "*.TXT", 20, 220, 100, 30, true);
    mst_total = make_count(this, "Label_224", 160, 170);
    pmg_total = make_count(this, "Label_225", 160, 200);
    txt_total = make_count(this, "Label_226", 160, 230);
    mst_valid = make_count(this, "Label_227", 290, 170);
    pmg_valid = make_count(this, "Label_228", 290, 200);
    txt_valid = make_count(this, "Label_229", 290, 230);
    make_label(this, "Label_230", "Data Type", 20, 290, 100, 30, true);
    make_label(this, "Label_231", "Number of Records", 130, 290, 160, 30, true);
    make_label(this, "Label_232", "Master", 20, 360, 100, 30, true);
    make_label(this, "Label_233", "Product", 20, 390, 100, 30, true);
    make_label(this, "Label_234", "Mineral", 20, 420, 100, 30, true);
    master_count = make_count(this, "Label_236", 200, 370);
    product_count = make_count(this, "Label_237", 200, 400);
    mineral_count = make_count(this, "Label_238", 200, 430);
    gas_count = make_count(this, "Label_239", 200, 460);
    make_label(this, "Label_240", "*.ELM", 20, 130, 100, 30, true);
    elm_total = make_count(this, "Label_241", 160, 140);
    elm_valid = make_count(this, "Label_242", 290, 140);
    make_label(this, "Label_243", "Element", 20, 330, 100, 30, true);
    element_count = make_count(this, "Label_244", 200, 340);
    make_label(this, "Label_235", "Gas", 20, 450, 100, 30, true);
}

SystemDialogData::~SystemDialogData() = default;

SystemDialog::SystemDialog(const char* path, const system_counts& counts, QWidget* parent,
                           const char* name)
    : SystemDialogData(parent, name)
{
    SetData(path, counts);
    setWindowTitle(QStringLiteral("VELDRIX v1.1"));
}

SystemDialog::~SystemDialog() = default;

void SystemDialog::SetData(const char* path, const system_counts& counts)
{
    // Index map: 0/1 MST total and valid, 2/3 PMG, 4/5 TXT, 6 master, 7 product, 8 mineral, 9 gas,
    // 10/11 ELM total and valid, 12 element; counts must hold at least 13 entries.
    mst_total->setNum(counts[0]);
    pmg_total->setNum(counts[2]);
    txt_total->setNum(counts[4]);
    mst_valid->setNum(counts[1]);
    pmg_valid->setNum(counts[3]);
    txt_valid->setNum(counts[5]);
    master_count->setNum(counts[6]);
    product_count->setNum(counts[7]);
    mineral_count->setNum(counts[8]);
    gas_count->setNum(counts[9]);
    elm_total->setNum(counts[10]);
    elm_valid->setNum(counts[11]);
    element_count->setNum(counts[12]);
    // The path comes from the file dialog in the file-name encoding.
    path_label->setText(QFile::decodeName(path ? path : ""));
}
