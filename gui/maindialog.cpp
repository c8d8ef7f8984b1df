/*
 * Builds the main window's fixed-size command panel: a title, one button per command, and labels
 * showing the open database's name and record counts. MainDialogData lays out the widgets and
 * wires each button to a pure virtual slot. MainDialog fills the labels from the database and
 * forwards each slot to the main window. After the database command it reads the counts again. The
 * database pointer is not deleted here and must stay valid while the panel exists, because
 * UpdateInfo reads through it.
 */
#include "maindialog.h"

#include <QLabel>
#include <QPushButton>

#include "cnum.h"
#include "database.h"
#include "dialogs.h"
#include "formwidgets.h"
#include "veldrix.h"

MainDialogData::MainDialogData(QWidget* parent, const char* name) : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // Equal minimum and maximum sizes pin the panel at 380 by 450 pixels.
    resize(380, 450);
    setMinimumSize(380, 450);
    setMaximumSize(380, 450);

    QPushButton* b;
    b = form_button(this, "PushButton_1", "&Database ", 20, 90, 240, 40);
    connect(b, &QPushButton::clicked, this, &MainDialogData::CmDatabase);
    b = form_button(this, "PushButton_11", "&Elements", 20, 150, 240, 40);
    connect(b, &QPushButton::clicked, this, &MainDialogData::CmElement);
    b = form_button(this, "PushButton_3", "&Master Species", 20, 200, 240, 40);
    connect(b, &QPushButton::clicked, this, &MainDialogData::CmMaster);
    // The newline splits the caption over two lines, which is why this button is 70 pixels high
    // rather than 40.
    b = form_button(this, "PushButton_6", "&Product Species, \nMinerals, and Gases", 20, 250, 240, 70);
    connect(b, &QPushButton::clicked, this, &MainDialogData::CmProduct);
    b = form_button(this, "PushButton_5", "Formatted &Output", 20, 340, 240, 40);
    connect(b, &QPushButton::clicked, this, &MainDialogData::CmOutput);
    b = form_button(this, "PushButton_7", "E&xit", 20, 400, 100, 30);
    connect(b, &QPushButton::clicked, this, &MainDialogData::CmExit);
    b = form_button(this, "PushButton_8", "&Help", 140, 400, 100, 30);
    connect(b, &QPushButton::clicked, this, &MainDialogData::CmHelp);
    b = form_button(this, "PushButton_9", "&About", 260, 400, 100, 30);
    connect(b, &QPushButton::clicked, this, &MainDialogData::CmAbout);

    QLabel* title = new QLabel(this);
    title->setObjectName(QStringLiteral("Label_1"));
    title->setGeometry(20, 10, 340, 60);
    title->setFrameStyle(QFrame::Panel | QFrame::Raised);
    title->setAlignment(Qt::AlignCenter);
    title->setText(QStringLiteral("VELDRIX\nThermochemical data for geochemical modelling"));

    // Each value label sits to the right of the button it belongs to, at the same height.
    Label_2 = form_label(this, "Label_2", "Undefined", 280, 90, 80, 30);
    Label_3 = form_label(this, "Label_3", "0", 280, 160, 80, 30);
    Label_4 = form_label(this, "Label_4", "0", 280, 210, 80, 30);
    // Three counts of up to seven digits need three lines beside the
    // two-line button they count: the label spans the button's height and
    // breaks after a slash.
    Label_5 = form_label(this, "Label_5", "0/ 0/ 0", 280, 250, 80, 70);
    Label_5->setWordWrap(true);
    Label_6 = form_label(this, "Label_6", "", 280, 350, 80, 30);
}

MainDialogData::~MainDialogData() = default;

MainDialog::MainDialog(TDataBase* db, QWidget* parent, const char* name)
    : MainDialogData(parent, name), database(db)
{
    setWindowTitle(QString::fromLatin1(TVeldrix::GetTitle()));
    UpdateInfo();
}

MainDialog::~MainDialog() = default;

void MainDialog::UpdateInfo()
{
    // file_counts fills its second and third arguments. The first argument picks which counts are
    // read: 3 fills elements and 0 fills masters. The appended count goes into the same variable
    // both times and is never shown.
    int appended = 0, elements = 0, masters = 0;
    database->file_counts(3, appended, elements);
    database->file_counts(0, appended, masters);
    int products = 0, minerals = 0, gases = 0;
    database->pmg_counts(products, minerals, gases);
    ShowCounts(elements, masters, products, minerals, gases);
    // The name is part of a file path.
    Label_2->setText(file_qstring(shown_database_name(*database)));
}

void MainDialog::ShowCounts(int elements, int masters, int products, int minerals, int gases)
{
    Label_3->setNum(elements);
    Label_4->setNum(masters);
    // Example: 12, 3 and 0 show "12/ 3/ 0"; the blank after each slash is where the word wrap may
    // break.
    Label_5->setText(to_qstring(c_format("%d/ %d/ %d", products, minerals, gases)));
}

void MainDialog::CmAbout()
{
    show_about(main_window);
}

void MainDialog::CmProduct()
{
    main_window->CmEditPMG();
}

void MainDialog::CmHelp()
{
    main_window->ShowHelp("veldrix.html");
}

void MainDialog::CmMaster()
{
    main_window->CmEditMst();
}

void MainDialog::CmElement()
{
    main_window->CmEditElm();
}

void MainDialog::CmDatabase()
{
    main_window->database_command();
    // The labels are read again only after the database command has returned, so they show the
    // database as that command left it.
    UpdateInfo();
}

void MainDialog::CmExit()
{
    main_window->CmExit();
}

void MainDialog::CmOutput()
{
    main_window->out_command();
}
