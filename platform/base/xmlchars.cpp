/*
 * Answers questions about characters and entity names through three libxml2 functions bound at run
 * time. Library fills a table of their addresses once, and each query goes through that table or
 * answers false or 0 when there is none.
 */
#include "platform/base/xmlchars.h"

#include "platform/base/dynsymbol.h"
#include "platform/base/log.h"

#include <libxml/HTMLparser.h>
#include <libxml/chvalid.h>

#include <cstring>

namespace {

struct LibXml
{
    // decltype takes the signature from the libxml2 header without calling or linking the
    // function.
    decltype(&::xmlIsBaseChar) IsBaseChar = nullptr;
    decltype(&::xmlIsIdeographic) IsIdeographic = nullptr;
    decltype(&::htmlEntityLookup) EntityLookup = nullptr;
};

const LibXml* Library()
{
    // A local static is initialised once, even when threads arrive together. A failure is kept
    // too: no second attempt, one warning.
    static const LibXml* const library = []() -> const LibXml* {
        void* module = ::dlopen("libxml2.so.2", RTLD_NOW | RTLD_LOCAL);
        static LibXml loaded;
        // All three must be found; a partial table is never handed out.
        const bool complete = module && QelLoadSymbol(module, "xmlIsBaseChar", loaded.IsBaseChar) &&
                              QelLoadSymbol(module, "xmlIsIdeographic", loaded.IsIdeographic) &&
                              QelLoadSymbol(module, "htmlEntityLookup", loaded.EntityLookup);
        if (!complete) {
            if (module) ::dlclose(module);
            QelLogWarning(
                "libxml2.so.2 cannot be loaded: XML letter classes and HTML entity names are unknown");
            return nullptr;
        }
        // The library stays loaded for the rest of the run.
        return &loaded;
    }();
    return library;
}

} // namespace

bool QelXmlIsBaseChar(unsigned int c)
{
    const LibXml* xml = Library();
    return xml && xml->IsBaseChar(c);
}

bool QelXmlIsIdeographic(unsigned int c)
{
    const LibXml* xml = Library();
    return xml && xml->IsIdeographic(c);
}

char32_t QelHtmlEntityCodePoint(const char* name)
{
    const LibXml* xml = Library();
    if (!xml || !name) return 0;
    const htmlEntityDesc* entity = xml->EntityLookup(reinterpret_cast<const xmlChar*>(name));
    // The library's lookup ignores case.
    if (!entity || std::strcmp(name, reinterpret_cast<const char*>(entity->name)) != 0) return 0;
    return entity->value;
}
