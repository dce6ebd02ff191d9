// The presentation's contents factory: the shape library asks it for new
// contents when a shape that has none needs them (text typed into a plain
// shape). The contents are a presentation text object set up for the page
// being edited in the active document: its page kind, its master's faces
// and text styles, the page's background as the colour automatic text
// colours are chosen against, word wrap on and the shape grown to its text.
// The text layout also asks the factory which line-break rule the host
// wants.
#pragma once

#include "shape/form/contents.h"
#include "text/layout/textformater.h"

#include <memory>

class IZorEngineSite;

class CZorContentsFactory final : public Qel::Shape::ContentsFactory, public IZorTextContentsFactory
{
public:
    // host: the engine's site (not owned), through which the active
    // document's marker is reached.
    explicit CZorContentsFactory(IZorEngineSite* host) : m_host(host) {}

    // New text for the owner; null without an active document, marker
    // document, site or current page.
    std::unique_ptr<Qel::Shape::Contents> Create(Qel::Shape::ContentsSite& owner) override;
    // 2 when the host's document kind is 2 or 4, else 0 (also without host).
    int GetLineBreakMode() const;
    int GetHostObjectLineBreakMode() const override { return GetLineBreakMode(); }

    IZorEngineSite* GetHost() const { return m_host; }

private:
    IZorEngineSite* m_host;
};

std::unique_ptr<CZorContentsFactory> CreateContentsFactory(IZorEngineSite* host);
