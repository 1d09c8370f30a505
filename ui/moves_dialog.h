#pragma once
// The Game Moves dialog: a plain dialog of template 133 ("Game Moves", an Ok button
// and a list box 105 with tab stops) listing the game one full move an item.

#include <string>
#include <vector>

#include "platform/controls/dialog.h"
#include "platform/controls/dialog_template.h"
#include "platform/controls/list_box.h"

inline constexpr int MovesDialogId = 133;
inline constexpr int MovesListId = 105;

// The same template built in, for a program whose resource is missing or damaged.
platform::DialogTemplate MovesDialogBuiltIn();

class MovesDialog : public platform::Dialog {
public:
    // The template resource, or the same dialog built here when the resource is
    // missing or damaged. items must outlive the dialog.
    explicit MovesDialog(const std::vector<std::string>& items);

    platform::ListBox* List() const;

protected:
    bool OnDialogOpen() override;

private:
    const std::vector<std::string>& items_;
};
