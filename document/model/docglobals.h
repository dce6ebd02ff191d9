// What the document model needs of the application engine's global settings:
// the configured user name, the reset of the cached default text brush, and
// the builder of the text a new slide shape receives from its default
// properties. The application engine registers its settings object here when
// it starts; until then there is no user name, nothing to reset, and new
// shapes get text bodies with copies of the default parts.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"

#include <memory>

class DocTextBody;
class IZorTextBodyProperties;
class IZorTextStyles;

class IZorDocGlobals
{
public:
    // The user name of the settings (parameter set 12435, item 0x7000).
    virtual CQelStringW GetUserName() = 0;
    // The user information of the settings: the name (0x7000), the manager
    // (0x7002) and the company (0x7003); missing items give empty texts.
    virtual void GetUserInformation(CQelStringW& name, CQelStringW& manager, CQelStringW& company)
    {
        name = GetUserName();
        manager = CQelStringW();
        company = CQelStringW();
    }
    // A new empty default text brush replaces the cached one, and the font
    // cache is emptied.
    virtual void ResetDefaultTextBrush() = 0;
    // The body properties and list style completed with the settings' default
    // text values, as the text body of a new slide shape (text boxes have
    // their own defaults); null when none can be made.
    virtual std::unique_ptr<DocTextBody>
    BuildDefaultText(bool textBox, const Qel::Memory::SharePtr<IZorTextBodyProperties>& bodyProperties,
                     const Qel::Memory::SharePtr<IZorTextStyles>& listStyle) = 0;

protected:
    ~IZorDocGlobals() = default;
};

// The registered settings (null before the engine starts and after it ends).
IZorDocGlobals* GetDocGlobals();
void SetDocGlobals(IZorDocGlobals* globals);

// The text body of a new slide shape: the registered builder's, else a new
// body with copies of the parts that are present.
std::unique_ptr<DocTextBody>
BuildDefaultText(bool textBox, const Qel::Memory::SharePtr<IZorTextBodyProperties>& bodyProperties,
                 const Qel::Memory::SharePtr<IZorTextStyles>& listStyle);
