/*
 * Reads name and root element through a package part it does not own, and keeps the highest load
 * status raised.
 */
#include "formats/ooxml/package/partbase.h"

#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"

CPartBase::CPartBase(int kind, OOXML::COOXMLPart* packagePart) : m_kind(kind), m_packagePart(packagePart) {}

CPartBase::~CPartBase() = default;

CQelStringW CPartBase::GetName() const
{
    return m_packagePart ? m_packagePart->GetName() : CQelStringW();
}

OOXML::CSDObject* CPartBase::GetRootElement() const
{
    return m_packagePart ? m_packagePart->GetRootElement() : nullptr;
}

void CPartBase::RaiseLoadStatus(int level)
{
    // After a 2, a later 1 changes nothing.
    if (m_loadStatus <= level) m_loadStatus = level;
}
