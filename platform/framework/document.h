#pragma once

#include <cstdint>
#include <vector>

#include "platform/framework/command_target.h"

namespace platform {

class View;
class DocumentTemplate;

// The data a frame shows through its views. Views attach and detach themselves;
// RefreshViews tells every view but the sender that the data changed.
class Document : public CommandTarget {
public:
    Document() = default;
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Called once the frame and its views exist; false fails the new document.
    virtual bool OnStartDocument() { return true; }

    void AddView(View* view);
    void RemoveView(View* view);
    const std::vector<View*>& Views() const { return views_; }
    void RefreshViews(View* sender, std::int64_t hint = 0);

    DocumentTemplate* Template() const { return template_; }

private:
    friend class DocumentTemplate;
    std::vector<View*> views_;
    DocumentTemplate* template_ = nullptr;
};

}  // namespace platform
