// The statistics panel of the database manager: the path of the open
// database and the record counts of its four files and of each data type.
#ifndef VELDRIX_GUI_SYSTEMDIALOG_H
#define VELDRIX_GUI_SYSTEMDIALOG_H

#include <QWidget>

class QLabel;

// The counts handed from the manager to the panel, by index:
//  0, 1  master species file: records appended, live records
//  2, 3  product, mineral and gas file: appended, live
//  4, 5  text store: appended, live
//  6     master species (= 1)
//  7, 8, 9  product species, minerals, gases
//  10, 11  element file: appended, live
//  12    elements (= 11)
const int SYSTEM_COUNT_SIZE = 13;

struct system_counts
{
    int value[SYSTEM_COUNT_SIZE] = {};

    int& operator[](int i) { return value[i]; }
    int operator[](int i) const { return value[i]; }
};

class SystemDialogData : public QWidget
{
    Q_OBJECT

public:
    SystemDialogData(QWidget* parent = nullptr, const char* name = nullptr);
    ~SystemDialogData() override;

protected:
    QLabel* path_label;    // Label_217
    QLabel* mst_total;     // Label_224, index 0
    QLabel* pmg_total;     // Label_225, index 2
    QLabel* txt_total;     // Label_226, index 4
    QLabel* mst_valid;     // Label_227, index 1
    QLabel* pmg_valid;     // Label_228, index 3
    QLabel* txt_valid;     // Label_229, index 5
    QLabel* master_count;  // Label_236, index 6
    QLabel* product_count; // Label_237, index 7
    QLabel* mineral_count; // Label_238, index 8
    QLabel* gas_count;     // Label_239, index 9
    QLabel* elm_total;     // Label_241, index 10
    QLabel* elm_valid;     // Label_242, index 11
    QLabel* element_count; // Label_244, index 12
};

class SystemDialog : public SystemDialogData
{
    Q_OBJECT

public:
    SystemDialog(const char* path, const system_counts& counts, QWidget* parent = nullptr,
                 const char* name = nullptr);
    ~SystemDialog() override;

    // Every count label shows its value, then the path label the path.
    void SetData(const char* path, const system_counts& counts);
};

#endif
