#include "platform/framework/document.h"

#include <algorithm>

#include "platform/framework/view.h"

namespace platform {

Document::~Document()
{
    // Views that outlive their document forget it.
    for (View* view : views_)
        view->document_ = nullptr;
}

void Document::AddView(View* view)
{
    if (view == nullptr || std::find(views_.begin(), views_.end(), view) != views_.end())
        return;
    if (view->document_ != nullptr && view->document_ != this)
        view->document_->RemoveView(view);
    views_.push_back(view);
    view->document_ = this;
}

void Document::RemoveView(View* view)
{
    const auto it = std::find(views_.begin(), views_.end(), view);
    if (it == views_.end())
        return;
    views_.erase(it);
    view->document_ = nullptr;
}

void Document::RefreshViews(View* sender, std::int64_t hint)
{
    // A view may close others while it updates: walk a copy and skip the gone.
    const std::vector<View*> views = views_;
    for (View* view : views) {
        if (view == sender || std::find(views_.begin(), views_.end(), view) == views_.end())
            continue;
        view->OnUpdate(sender, hint);
    }
}

}  // namespace platform
