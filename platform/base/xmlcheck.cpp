/*
 * Parses bytes in memory with libxml2 and tells whether that went without an error, and if not,
 * what the first one was. Parser binds the needed functions once; during the parse NoteError
 * passes the error text back through a thread-local pointer to the caller's string.
 * QelCheckSavedXml builds on this for written parts and stops the process on a bad one.
 */
#include "platform/base/xmlcheck.h"

#include "platform/base/dynsymbol.h"
#include "platform/base/log.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct LibXmlParser
{
    decltype(&::xmlNewParserCtxt) NewParserCtxt = nullptr;
    decltype(&::xmlFreeParserCtxt) FreeParserCtxt = nullptr;
    decltype(&::xmlCtxtReadMemory) CtxtReadMemory = nullptr;
    decltype(&::xmlFreeDoc) FreeDoc = nullptr;
};

const LibXmlParser* Parser()
{
    // Runs once for the process; a failed load is remembered as null and not tried again.
    static const LibXmlParser* const parser = []() -> const LibXmlParser* {
        void* module = ::dlopen("libxml2.so.2", RTLD_NOW | RTLD_LOCAL);
        static LibXmlParser loaded;
        const bool complete = module && QelLoadSymbol(module, "xmlNewParserCtxt", loaded.NewParserCtxt) &&
                              QelLoadSymbol(module, "xmlFreeParserCtxt", loaded.FreeParserCtxt) &&
                              QelLoadSymbol(module, "xmlCtxtReadMemory", loaded.CtxtReadMemory) &&
                              QelLoadSymbol(module, "xmlFreeDoc", loaded.FreeDoc);
        if (!complete) {
            if (module) ::dlclose(module);
            QelLogWarning("libxml2.so.2 cannot be loaded: XML cannot be checked");
            return nullptr;
        }
        return &loaded;
    }();
    return parser;
}

// The first error of the parse running on this thread.
thread_local std::string* t_firstError = nullptr;

void NoteError(void*, xmlErrorPtr error)
{
    if (!error || error->level < XML_ERR_ERROR || !t_firstError || !t_firstError->empty()) return;
    std::string text = error->message ? error->message : "an error";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    *t_firstError = "line " + std::to_string(error->line) + ": " + text;
}

} // namespace

bool QelXmlIsStrictlyWellFormed(std::string_view bytes, std::string* why)
{
    std::string first;
    const LibXmlParser* xml = Parser();
    // The parser takes the length as an int, so a larger size must be refused before the cast.
    if (!xml || bytes.size() > size_t(INT_MAX)) {
        if (why) *why = xml ? "too large to check" : "libxml2 cannot be loaded";
        return false;
    }
    xmlParserCtxtPtr context = xml->NewParserCtxt();
    if (!context) {
        if (why) *why = "out of memory";
        return false;
    }
    if (context->sax) context->sax->serror = &NoteError;
    t_firstError = &first;
    // No network, no document type loaded, no entity expanded from outside;
    // large parts are read whole.
    xmlDocPtr document =
        xml->CtxtReadMemory(context, bytes.data(), int(bytes.size()), nullptr, nullptr,
                            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    // The pointer names a local of this call and must not outlive it.
    t_firstError = nullptr;
    // A returned document is not enough: namespace errors, such as an undeclared prefix, clear
    // nsWellFormed but can leave wellFormed set.
    const bool ok = document && context->wellFormed && context->nsWellFormed && first.empty();
    // Freeing the context does not free the document it made, so both are released.
    if (document) xml->FreeDoc(document);
    xml->FreeParserCtxt(context);
    if (!ok && why) *why = first.empty() ? std::string("not well-formed") : first;
    return ok;
}

bool QelSavedXmlCheckEnabled()
{
    static const bool enabled = [] {
        const char* value = std::getenv("QEL_CHECK_SAVED_XML");
        return value && *value && std::strcmp(value, "0") != 0;
    }();
    return enabled;
}

void QelCheckSavedXml(std::string_view partName, std::string_view bytes)
{
    if (!QelSavedXmlCheckEnabled()) return;
    std::string why;
    if (QelXmlIsStrictlyWellFormed(bytes, &why)) return;
    // The views need not end in a zero byte, so both are printed with a length, the part cut at
    // 4000 bytes.
    std::fprintf(stderr, "saved part %.*s is not well-formed XML (%s):\n%.*s\n", int(partName.size()),
                 partName.data(), why.c_str(), int(bytes.size() < 4000 ? bytes.size() : 4000), bytes.data());
    // abort need not flush streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}
