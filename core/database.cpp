#include "database.h"

#include "terror.h"
#include "window_seam.h"

namespace {

gstring with_extension(const char* base_path, const char* extension)
{
    gstring s(base_path);
    s += extension;
    return s;
}

gstring last_component(const char* base_path)
{
    gstring s(base_path);
    unsigned slash = s.RFind("/");
    return slash == gstring::npos ? s : s.SubStr(slash + 1);
}

} // namespace

TDataBase::TDataBase() : path("Undefined"), name("Undefined"), open(false), manager(nullptr)
{
    txt_file = &texts;
    element_file = &elements;
    master_file = &masters;
    pmg_file = &products;
}

TDataBase::~TDataBase()
{
    // Nothing may reach the files through the globals once they are gone.
    if (txt_file == &texts)
        txt_file = nullptr;
    if (element_file == &elements)
        element_file = nullptr;
    if (master_file == &masters)
        master_file = nullptr;
    if (pmg_file == &products)
        pmg_file = nullptr;
}

void TDataBase::close_files()
{
    texts.close_file();
    elements.close_file();
    masters.close_file();
    products.close_file();
    path = "";
    name = "";
    open = false;
}

bool TDataBase::create_database(QWidget* parent, const char* base_path)
{
    gstring jtx = with_extension(base_path, ".jtx");
    gstring pmg = with_extension(base_path, ".pmg");
    gstring mst = with_extension(base_path, ".mst");
    gstring elm = with_extension(base_path, ".elm");

    if (file_exists(jtx.CStr()) || file_exists(pmg.CStr()) || file_exists(elm.CStr()) ||
        file_exists(mst.CStr())) {
        if (!ask_yes_no_default_no(mst, "Files with this name already exist.\nDo you want to overwrite them?"))
            return false;
    }
    close_database(parent);
    try {
        texts.create_file(jtx.CStr());
        elements.create_file(elm.CStr());
        masters.create_file(mst.CStr());
        products.create_file(pmg.CStr());
    } catch (...) {
        // No half-made database stays open behind a failure.
        close_files();
        throw;
    }
    path = base_path;
    name = last_component(base_path);
    open = true;
    return true;
}

void TDataBase::open_database(QWidget* parent, const char* base_path)
{
    gstring jtx = with_extension(base_path, ".jtx");
    gstring pmg = with_extension(base_path, ".pmg");
    gstring mst = with_extension(base_path, ".mst");
    gstring elm = with_extension(base_path, ".elm");

    if (!(file_exists(jtx.CStr()) && file_exists(pmg.CStr()) && file_exists(elm.CStr()) &&
          file_exists(mst.CStr())))
        throw_error(base_path, "required file(s) does/do not exist");
    close_database(parent);
    try {
        // The record files fetch texts while they load their indexes: the
        // text store is opened first and read in one piece meanwhile.
        texts.open_file(jtx.CStr());
        texts.begin_bulk_read();
        elements.open_file(elm.CStr());
        masters.open_file(mst.CStr());
        products.open_file(pmg.CStr());
        texts.end_bulk_read();
    } catch (...) {
        // No half-open database stays behind a failure.
        texts.end_bulk_read();
        close_files();
        throw;
    }
    path = base_path;
    name = last_component(base_path);
    open = true;
}

void TDataBase::close_database(QWidget*)
{
    close_files();
}

void TDataBase::file_counts(int kind, int& appended, int& live) const
{
    switch (kind) {
    case 0:
        masters.header_counts(appended, live);
        break;
    case 1:
        products.header_counts(appended, live);
        break;
    case 2:
        texts.header_counts(appended, live);
        break;
    case 3:
        elements.header_counts(appended, live);
        break;
    default:
        break;
    }
}

void TDataBase::pmg_counts(int& n_products, int& n_minerals, int& n_gases) const
{
    products.pmg_kind_counts(n_products, n_minerals, n_gases);
}

void TDataBase::refresh_dialogs()
{
    elements.refresh_elm_dialog();
    masters.refresh_mst_dialog();
    products.refresh_pmg_dialog();
}

void TDataBase::show_dbase_dialog(QWidget* parent)
{
    window_seam().show_dbase_dialog(manager, this, parent);
}
