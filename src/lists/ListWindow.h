#pragma once
// TForm4 "item_db", TForm8 "item_db2", TForm7 "Erstellte Items": one design
// over an ItemList.
#include "lists/ItemList.h"
#include "model/ItemDefinition.h"
#include "settings/Settings.h"

#include <QWidget>
#include <functional>
#include <string>

namespace veltrik::ui {

struct ListWindowContext {
    TItemDefinition& Item;
    TGeneratorState& State;
    TItemTexts& Texts;
    std::string& PickBuffer;
    std::string& CodeScratch;
    veltrik::Settings& Config;
    // Runs after "Einfügen" has read a line into the item, so the main window
    // can show it.
    std::function<void()> ItemRead;
};

class ListWindow : public QWidget {
    Q_OBJECT
public:
    ListWindow(ListKind kind, ListWindowContext context, QWidget* parent = nullptr);

    ItemList& List() { return list_; }
    // OpenList and show (or bring to the front); a failure is shown in the
    // error box and the window stays closed. Returns whether it opened.
    bool Open();
    // Colours of the list for the main window's Border look.
    void SetBorderLook(bool bordered);

private:
    ItemList list_;
    ListWindowContext context_;
};

} // namespace veltrik::ui
