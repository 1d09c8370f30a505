/*
 * Shows the game's moves in a modal list box. The strings are held by reference and added to the
 * list as the dialog opens.
 */
#include "ui/moves_dialog.h"

#include "ui/game_dialogs.h"

platform::DialogTemplate MovesDialogBuiltIn()
{
    using platform::ControlKind;
    platform::DialogTemplate t;
    t.width = 127;
    t.height = 111;
    t.caption = "Game Moves";
    t.fontFamily = "MS Sans Serif";
    t.fontPoints = 8;
    t.Add(ControlKind::Button, platform::CommandOk, 52, 91, 24, 14, "Ok", platform::ItemDefault);
    t.Add(ControlKind::ListBox, MovesListId, 10, 11, 108, 71, "",
        platform::ItemBorder | platform::ItemTabStops | platform::ItemNotify |
            platform::ItemVScroll);
    return t;
}

MovesDialog::MovesDialog(const std::vector<std::string>& items)
    : items_(items)
{
    LoadTemplateOr(MovesDialogId, MovesDialogBuiltIn, "the Game Moves dialog");
}

platform::ListBox* MovesDialog::List() const
{
    // Null when the item is absent or is not a list box; OnDialogOpen then opens the dialog
    // without filling it.
    return dynamic_cast<platform::ListBox*>(Item(MovesListId));
}

bool MovesDialog::OnDialogOpen()
{
    if (platform::ListBox* list = List()) {
        for (const std::string& item : items_)
            list->AddString(item);
    }
    return true;
}

int RunMovesDialog(const std::vector<std::string>& items, platform::Window* parent)
{
    // The reference to items stays valid because the dialog lives only within this call.
    MovesDialog dialog(items);
    return dialog.DoModal(parent);
}
