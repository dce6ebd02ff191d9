/*
 * Cuts normalised RTF text into tokens and stores control words in records whose layout comes from
 * one word table. A caller peeks with NextRtfToken and moves on with SkipRtfToken, which updates
 * the cursor, group depth and previous token kind that the next peek depends on. A word token is
 * then looked up for a record type with FindRtfControlWord and stored by ApplyRtfControlWord in a
 * record that InitRtfRecord must have sized first. Both sides find a value by its slot, the word's
 * place among the rows of its record type. Escaped bytes go through RtfEscapeChar instead of the
 * word table.
 */
#include "formats/rtf/rtftokens.h"

#include "formats/rtf/rtfnormalise.h"
#include "platform/base/convert.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_map>

namespace {

// One line of the word table as written in the source. RtfWordTables turns it into an RtfWordRow
// by adding the slot, which is counted rather than typed in, so inserting a row moves the slots of
// the later rows of the same record type.
struct RtfRowText
{
    // Part of the lookup key, because the same word can belong to several records: "f" is listed
    // under 6 and 13, "s" under 2 and 15.
    int recordType;
    // Decides how ApplyRtfControlWord stores the word and whether InitRtfRecord gives its slot a
    // default or a nested border record.
    int kind;
    // Compared exactly, case included, and without the number: "picwgoal" and "picwGoal" are
    // separate rows with separate slots.
    const char* word;
    // For integer and switch rows this is the value before the word is met. For string rows it is
    // the greatest number of characters kept.
    int32_t defaultValue;
    // 1 in the "tx" and "tb" rows and 0 in the others; copied into the finished row unchanged.
    int tab;
};

// Every control word of every record, in table order within each record.
const RtfRowText kRtfRows[] = {
    {1, 3, "brdrs", -1, 0},
    {1, 3, "brdrth", -1, 0},
    {1, 3, "brdrsh", -1, 0},
    {1, 3, "brdrdb", -1, 0},
    {1, 3, "brdrdot", -1, 0},
    {1, 3, "brdrdash", -1, 0},
    {1, 3, "brdrhair", -1, 0},
    {1, 3, "brdrdashsm", -1, 0},
    {1, 3, "brdrdashd", -1, 0},
    {1, 3, "brdrdashdd", -1, 0},
    {1, 3, "brdrtriple", -1, 0},
    {1, 3, "brdrtnthsg", -1, 0},
    {1, 3, "brdrthtnsg", -1, 0},
    {1, 3, "brdrtnthtnsg", -1, 0},
    {1, 3, "brdrtnthmg", -1, 0},
    {1, 3, "brdrthtnmg", -1, 0},
    {1, 3, "brdrtnthtnmg", -1, 0},
    {1, 3, "brdrtnthlg", -1, 0},
    {1, 3, "brdrthtnlg", -1, 0},
    {1, 3, "brdrtnthtnlg", -1, 0},
    {1, 3, "brdrwavy", -1, 0},
    {1, 3, "brdrwavydb", -1, 0},
    {1, 3, "brdrdashdotstr", -1, 0},
    {1, 3, "brdremboss", -1, 0},
    {1, 3, "brdrengrave", -1, 0},
    {1, 3, "brdroutset", -1, 0},
    {1, 3, "brdrinset", -1, 0},
    {1, 3, "brdrw", -1, 0},
    {1, 3, "brsp", -1, 0},
    {1, 3, "brdrcf", -1, 0},
    {2, 3, "pard", -1, 0},
    {2, 3, "s", -1, 0},
    {2, 3, "hyphpar", -1, 0},
    {2, 3, "intbl", 0, 0},
    {2, 3, "keep", -1, 0},
    {2, 3, "nowidctlpar", -1, 0},
    {2, 3, "widctlpar", -1, 0},
    {2, 3, "keepn", -1, 0},
    {2, 3, "level", -1, 0},
    {2, 3, "noline", -1, 0},
    {2, 3, "outlinelevel", -1, 0},
    {2, 3, "pagebb", -1, 0},
    {2, 3, "nowwrap", -1, 0},
    {2, 3, "ql", -1, 0},
    {2, 3, "qr", -1, 0},
    {2, 3, "qj", -1, 0},
    {2, 3, "qc", -1, 0},
    {2, 3, "qd", -1, 0},
    {2, 3, "fi", 0, 0},
    {2, 3, "li", 0, 0},
    {2, 3, "ri", 0, 0},
    {2, 3, "sb", -1, 0},
    {2, 3, "sa", -1, 0},
    {2, 3, "sl", -1, 0},
    {2, 3, "slmult", -1, 0},
    {2, 3, "subdocument", -1, 0},
    {2, 3, "nosnaplinegrid", -1, 0},
    {2, 3, "rtlpar", -1, 0},
    {2, 3, "ltrpar", -1, 0},
    {2, 4, "brdrt", -1, 0},
    {2, 4, "brdrb", -1, 0},
    {2, 4, "brdrl", -1, 0},
    {2, 4, "brdrr", -1, 0},
    {2, 4, "brdrbtw", -1, 0},
    {2, 4, "brdrbar", -1, 0},
    {2, 4, "box", -1, 0},
    {2, 3, "shading", -1, 0},
    {2, 3, "cfpat", -1, 0},
    {2, 3, "cbpat", -1, 0},
    {2, 3, "bghoriz", -1, 0},
    {2, 3, "bgvert", -1, 0},
    {2, 3, "bgfdiag", -1, 0},
    {2, 3, "bgbdiag", -1, 0},
    {2, 3, "bgcross", -1, 0},
    {2, 3, "bgdcross", -1, 0},
    {2, 3, "bgdkhoriz", -1, 0},
    {2, 3, "bgdkvert", -1, 0},
    {2, 3, "bgdkfdiag", -1, 0},
    {2, 3, "bgdkbdiag", -1, 0},
    {2, 3, "bgdkcross", -1, 0},
    {2, 3, "bgdkdcross", -1, 0},
    {2, 3, "pntext", -1, 0},
    {3, 3, "absw", -1, 0},
    {3, 3, "absh", -1, 0},
    {3, 3, "phmrg", -1, 0},
    {3, 3, "phpg", -1, 0},
    {3, 3, "phcol", -1, 0},
    {3, 3, "posx", -1, 0},
    {3, 3, "posnegx", -1, 0},
    {3, 3, "posxc", -1, 0},
    {3, 3, "posxi", -1, 0},
    {3, 3, "posxo", -1, 0},
    {3, 3, "posxl", -1, 0},
    {3, 3, "posxr", -1, 0},
    {3, 3, "pvmrg", -1, 0},
    {3, 3, "pvpg", -1, 0},
    {3, 3, "pvpara", -1, 0},
    {3, 3, "posy", -1, 0},
    {3, 3, "posnegy", -1, 0},
    {3, 3, "posyt", -1, 0},
    {3, 3, "posyil", -1, 0},
    {3, 3, "posyb", -1, 0},
    {3, 3, "posyc", -1, 0},
    {3, 3, "abslock", -1, 0},
    {3, 3, "nowrap", -1, 0},
    {3, 3, "dxfrtext", -1, 0},
    {3, 3, "dfrmtxtx", -1, 0},
    {3, 3, "dfrmtxty", -1, 0},
    {3, 3, "dropcapli", -1, 0},
    {3, 3, "dropcapt", -1, 0},
    {4, 3, "ldot", -1, 0},
    {4, 3, "lhyph", -1, 0},
    {4, 3, "lul", -1, 0},
    {4, 3, "lth", -1, 0},
    {4, 3, "leq", -1, 0},
    {4, 3, "ktqr", -1, 0},
    {4, 3, "ktqc", -1, 0},
    {4, 3, "ktqdec", -1, 0},
    {4, 3, "tx", -1, 1},
    {4, 3, "tb", -1, 1},
    {6, 3, "plain", -1, 0},
    {6, 3, "animtext", -1, 0},
    {6, 6, "b", 0, 0},
    {6, 3, "caps", -1, 0},
    {6, 3, "charscalex", -1, 0},
    {6, 3, "deleted", -1, 0},
    {6, 3, "dn", -1, 0},
    {6, 6, "embo", -1, 0},
    {6, 6, "impr", -1, 0},
    {6, 6, "sub", -1, 0},
    {6, 3, "nosupersub", -1, 0},
    {6, 3, "expnd", 0, 0},
    {6, 3, "expndtw", -1, 0},
    {6, 3, "kerning", -1, 0},
    {6, 3, "f", -1, 0},
    {6, 3, "fs", -1, 0},
    {6, 6, "i", -1, 0},
    {6, 6, "outl", -1, 0},
    {6, 3, "scaps", -1, 0},
    {6, 3, "shad", -1, 0},
    {6, 3, "strike", -1, 0},
    {6, 3, "striked", -1, 0},
    {6, 3, "ul", -1, 0},
    {6, 3, "uld", -1, 0},
    {6, 3, "uldash", -1, 0},
    {6, 3, "uldashd", -1, 0},
    {6, 3, "uldashdd", -1, 0},
    {6, 3, "uldb", -1, 0},
    {6, 3, "ulnone", -1, 0},
    {6, 3, "ulth", -1, 0},
    {6, 3, "ulw", -1, 0},
    {6, 3, "ulwave", -1, 0},
    {6, 3, "ulthd", -1, 0},
    {6, 3, "ulthdash", -1, 0},
    {6, 3, "ulldash", -1, 0},
    {6, 3, "ulthldash", -1, 0},
    {6, 3, "ulthdashd", -1, 0},
    {6, 3, "ulthdashdd", -1, 0},
    {6, 3, "ulhwave", -1, 0},
    {6, 3, "ululdbwave", -1, 0},
    {6, 3, "up", -1, 0},
    {6, 3, "super", -1, 0},
    {6, 3, "v", -1, 0},
    {6, 3, "cf", 0, 0},
    {6, 3, "cb", 0, 0},
    {6, 3, "rtlch", -1, 0},
    {6, 3, "ltrch", -1, 0},
    {6, 3, "cs", -1, 0},
    {6, 3, "cchs", -1, 0},
    {6, 3, "lang", -1, 0},
    {6, 3, "accdot", -1, 0},
    {6, 3, "acccomma", -1, 0},
    {6, 3, "chbrdr", -1, 0},
    {6, 3, "chshdng", -1, 0},
    {6, 3, "chcfpat", -1, 0},
    {6, 3, "chcbpat", -1, 0},
    {6, 3, "chbghoriz", -1, 0},
    {6, 3, "chbgvert", -1, 0},
    {6, 3, "chbgfdiag", -1, 0},
    {6, 3, "chbgcross", -1, 0},
    {6, 3, "chbgdcross", -1, 0},
    {6, 3, "chbgdkhoriz", -1, 0},
    {6, 3, "chbgdkvert", -1, 0},
    {6, 3, "chbgdkfdiag", -1, 0},
    {6, 3, "chbgdkbdiag", -1, 0},
    {6, 3, "chbgdkcross", -1, 0},
    {6, 3, "chbgdkdcross", -1, 0},
    {7, 0, "title", 0, 0},
    {7, 0, "subject", 0, 0},
    {7, 0, "author", 0, 0},
    {7, 0, "manager", 0, 0},
    {7, 0, "company", 0, 0},
    {7, 0, "operator", 0, 0},
    {7, 0, "category", 0, 0},
    {7, 0, "keywords", 0, 0},
    {7, 0, "comment", 0, 0},
    {7, 3, "version", -1, 0},
    {7, 0, "doccomm", 0, 0},
    {7, 0, "hlinkbase", 0, 0},
    {7, 3, "vern", -1, 0},
    {7, 3, "edmins", -1, 0},
    {7, 3, "id", -1, 0},
    {7, 3, "nofwords", -1, 0},
    {7, 3, "nofchars", -1, 0},
    {7, 3, "nofcharsws", -1, 0},
    {7, 3, "nofpages", -1, 0},
    {7, 2, "creatim", 0, 0},
    {7, 2, "revtim", 0, 0},
    {7, 2, "printim", 0, 0},
    {7, 2, "buptim", 0, 0},
    {8, 3, "deftab", -1, 0},
    {8, 3, "hyphhotz", -1, 0},
    {8, 3, "hyphconsec", -1, 0},
    {8, 3, "hyphcaps", -1, 0},
    {8, 3, "hyphauto", -1, 0},
    {8, 3, "linestart", -1, 0},
    {8, 3, "fracwidth", -1, 0},
    {8, 3, "nextfile", -1, 0},
    {8, 3, "doctemplate", -1, 0},
    {8, 3, "makebackup", -1, 0},
    {8, 3, "defformat", -1, 0},
    {8, 3, "psover", -1, 0},
    {8, 3, "doctemp", -1, 0},
    {8, 3, "deflang", -1, 0},
    {8, 3, "deflangfe", -1, 0},
    {8, 3, "windowcaption", -1, 0},
    {8, 3, "doctype", -1, 0},
    {8, 3, "fromtext", -1, 0},
    {8, 3, "viewkind", -1, 0},
    {8, 3, "viewscale", -1, 0},
    {8, 3, "viewzk", -1, 0},
    {8, 3, "docprivate", -1, 0},
    {8, 3, "fet", -1, 0},
    {8, 3, "ftnsep", -1, 0},
    {8, 3, "ftnsepc", -1, 0},
    {8, 3, "ftncn", -1, 0},
    {8, 3, "endnotes", -1, 0},
    {8, 3, "enddoc", -1, 0},
    {8, 3, "ftntj", -1, 0},
    {8, 3, "ftnbj", -1, 0},
    {8, 3, "aendnotes", -1, 0},
    {8, 3, "aenddoc", -1, 0},
    {8, 3, "aftnbj", -1, 0},
    {8, 3, "aftntj", -1, 0},
    {8, 3, "ftnstart", -1, 0},
    {8, 3, "aftnstart", -1, 0},
    {8, 3, "ftnrstpg", -1, 0},
    {8, 3, "ftnrestart", -1, 0},
    {8, 3, "ftnrstcont", -1, 0},
    {8, 3, "aftnrestart", -1, 0},
    {8, 3, "aftnrstcont", -1, 0},
    {8, 3, "ftnnar", -1, 0},
    {8, 3, "ftnnalc", -1, 0},
    {8, 3, "ftnnauc", -1, 0},
    {8, 3, "ftnnrlc", -1, 0},
    {8, 3, "ftnnruc", -1, 0},
    {8, 3, "ftnnchi", -1, 0},
    {8, 3, "ftnnchosung", -1, 0},
    {8, 3, "ftnnganada", -1, 0},
    {8, 3, "aftnnar", -1, 0},
    {8, 3, "aftnnalc", -1, 0},
    {8, 3, "aftnnauc", -1, 0},
    {8, 3, "aftnnrlc", -1, 0},
    {8, 3, "aftnnruc", -1, 0},
    {8, 3, "aftnnchi", -1, 0},
    {8, 3, "aftnnchosung", -1, 0},
    {8, 3, "aftnnganada", -1, 0},
    {8, 3, "paperw", -1, 0},
    {8, 3, "paperh", -1, 0},
    {8, 3, "psz", -1, 0},
    {8, 3, "margl", 0, 0},
    {8, 3, "margr", 0, 0},
    {8, 3, "margt", 0, 0},
    {8, 3, "margb", 0, 0},
    {8, 3, "facingp", -1, 0},
    {8, 3, "margmirror", -1, 0},
    {8, 3, "landscape", -1, 0},
    {8, 3, "pgnstart", -1, 0},
    {8, 3, "widowctrl", -1, 0},
    {8, 3, "linkstyles", -1, 0},
    {8, 3, "notabind", -1, 0},
    {8, 3, "wraptrsp", -1, 0},
    {8, 3, "prcolbl", -1, 0},
    {8, 3, "noextrasprl", -1, 0},
    {8, 3, "nocolbal", -1, 0},
    {8, 3, "cvmme", -1, 0},
    {8, 3, "sprstsp", -1, 0},
    {8, 3, "sprsspbf", -1, 0},
    {8, 3, "otblrul", -1, 0},
    {8, 3, "transmf", -1, 0},
    {8, 3, "swpbdr", -1, 0},
    {8, 3, "brkfrm", -1, 0},
    {8, 3, "sprslnsp", -1, 0},
    {8, 3, "subfontbysize", -1, 0},
    {8, 3, "truncatefontheight", -1, 0},
    {8, 3, "truncex", -1, 0},
    {8, 3, "bdbfhdr", -1, 0},
    {8, 3, "dntblnsbdb", -1, 0},
    {8, 3, "expshrtn", -1, 0},
    {8, 3, "lytexcttp", -1, 0},
    {8, 3, "lytprtmet", -1, 0},
    {8, 3, "msmcap", -1, 0},
    {8, 3, "nolead", -1, 0},
    {8, 3, "nospaceforul", -1, 0},
    {8, 3, "noultrlspc", -1, 0},
    {8, 3, "noxlattoyen", -1, 0},
    {8, 3, "oldlinewrap", -1, 0},
    {8, 3, "sprsbsp", -1, 0},
    {8, 3, "sprstsm", -1, 0},
    {8, 3, "wpjst", -1, 0},
    {8, 3, "wpsp", -1, 0},
    {8, 3, "wptab", -1, 0},
    {8, 3, "formprot", -1, 0},
    {8, 3, "allprot", -1, 0},
    {8, 3, "formshade", -1, 0},
    {8, 3, "formdisp", -1, 0},
    {8, 3, "printdata", -1, 0},
    {8, 3, "revprot", -1, 0},
    {8, 3, "revisions", -1, 0},
    {8, 3, "revprop", -1, 0},
    {8, 3, "revbar", -1, 0},
    {8, 3, "annotprot", -1, 0},
    {8, 3, "rtldoc", -1, 0},
    {8, 3, "ltrdoc", -1, 0},
    {8, 3, "pgbrdrhead", -1, 0},
    {8, 3, "pgbrdrfoot", -1, 0},
    {8, 3, "pgbrdrt", -1, 0},
    {8, 3, "pgbrdrb", -1, 0},
    {8, 3, "pgbrdrl", -1, 0},
    {8, 3, "pgbrdrr", -1, 0},
    {8, 3, "brdrart", -1, 0},
    {8, 3, "pgbrdropt", -1, 0},
    {8, 3, "pgbrdrsnap", -1, 0},
    {8, 3, "gutter", -1, 0},
    {8, 5, "_null", -1, 0},
    {8, 5, "_null", -1, 0},
    {10, 3, "sectd", -1, 0},
    {10, 3, "endnhere", -1, 0},
    {10, 3, "sectlinegrid", -1, 0},
    {10, 3, "binsxn", -1, 0},
    {10, 3, "sectspecifyl", -1, 0},
    {10, 3, "psz", -1, 0},
    {10, 3, "ds", -1, 0},
    {10, 3, "pnseclvl", -1, 0},
    {10, 3, "sectunlocked", -1, 0},
    {10, 3, "sbknone", -1, 0},
    {10, 3, "sbkcol", -1, 0},
    {10, 3, "sbkpage", -1, 0},
    {10, 3, "sbkeven", -1, 0},
    {10, 3, "sbkodd", -1, 0},
    {10, 3, "cols", -1, 0},
    {10, 3, "colsx", -1, 0},
    {10, 3, "colno", -1, 0},
    {10, 3, "colsr", -1, 0},
    {10, 3, "colw", -1, 0},
    {10, 3, "linebetcol", -1, 0},
    {10, 3, "linemod", -1, 0},
    {10, 3, "linex", -1, 0},
    {10, 3, "linestarts", -1, 0},
    {10, 3, "linerestart", -1, 0},
    {10, 3, "lineppage", -1, 0},
    {10, 3, "linecont", -1, 0},
    {10, 3, "pgwsxn", 0, 0},
    {10, 3, "pghsxn", 0, 0},
    {10, 3, "marglsxn", 0, 0},
    {10, 3, "margrsxn", 0, 0},
    {10, 3, "margtsxn", 0, 0},
    {10, 3, "margbsxn", 0, 0},
    {10, 3, "guttersxn", -1, 0},
    {10, 3, "margmirsxn", -1, 0},
    {10, 3, "lndscpsxn", -1, 0},
    {10, 3, "titlepg", -1, 0},
    {10, 3, "headery", -32768, 0},
    {10, 3, "footery", -32768, 0},
    {10, 3, "pgnstarts", -1, 0},
    {10, 3, "pgncont", -1, 0},
    {10, 3, "pgnrestart", -1, 0},
    {10, 3, "pgnx", -1, 0},
    {10, 3, "pgny", -1, 0},
    {10, 3, "pgndex", -1, 0},
    {10, 3, "pgnucrm", -1, 0},
    {10, 3, "pgnlcrm", -1, 0},
    {10, 3, "pgnucltr", -1, 0},
    {10, 3, "pgnlcltr", -1, 0},
    {10, 3, "pgnhn", -1, 0},
    {10, 3, "pgnhnsh", -1, 0},
    {10, 3, "pgnhnsp", -1, 0},
    {10, 3, "pgnhnsc", -1, 0},
    {10, 3, "pgnhnsm", -1, 0},
    {10, 3, "pgnhnsn", -1, 0},
    {10, 3, "vertalt", -1, 0},
    {10, 3, "vertalb", -1, 0},
    {10, 3, "vertalc", -1, 0},
    {10, 3, "vertalj", -1, 0},
    {10, 3, "rtlsect", -1, 0},
    {10, 3, "ltrsect", -1, 0},
    {10, 3, "stextflow", -1, 0},
    {10, 3, "pgbrdrhead", -1, 0},
    {10, 3, "pgbrdrfoot", -1, 0},
    {10, 3, "pgbrdrt", -1, 0},
    {10, 3, "pgbrdrb", -1, 0},
    {10, 3, "pgbrdrl", -1, 0},
    {10, 3, "pgbrdrr", -1, 0},
    {10, 3, "pgdrart", -1, 0},
    {10, 3, "pgbrdropt", -1, 0},
    {10, 3, "pgbrdrsnap", -1, 0},
    {13, 1, "_fontname", 40, 0},
    {13, 0, "fnil", -1, 0},
    {13, 0, "froman", -1, 0},
    {13, 0, "fswiss", -1, 0},
    {13, 0, "fmodern", -1, 0},
    {13, 0, "fscript", -1, 0},
    {13, 0, "fdecor", -1, 0},
    {13, 0, "ftech", -1, 0},
    {13, 0, "fbidi", -1, 0},
    {13, 3, "f", -1, 0},
    {13, 3, "cpg", -1, 0},
    {13, 3, "fcharset", -1, 0},
    {13, 3, "fprq", -1, 0},
    {13, 3, "nfont", -1, 0},
    {13, 3, "lang", -1, 0},
    {14, 3, "red", 0, 0},
    {14, 3, "green", 0, 0},
    {14, 3, "blue", 0, 0},
    {15, 1, "_stylename", 40, 0},
    {15, 3, "s", -1, 0},
    {15, 3, "sbasedon", -1, 0},
    {15, 3, "snext", -1, 0},
    {15, 0, "fmodern", -1, 0},
    {15, 3, "additive", -1, 0},
    {15, 3, "sautoupd", -1, 0},
    {15, 3, "shidden", -1, 0},
    {17, 3, "trowd", -1, 0},
    {17, 3, "tcelld", -1, 0},
    {17, 3, "trgaph", -1, 0},
    {17, 3, "trql", -1, 0},
    {17, 3, "trqr", -1, 0},
    {17, 3, "trqc", -1, 0},
    {17, 3, "trleft", -1, 0},
    {17, 3, "trrh", -1, 0},
    {17, 3, "trhdr", -1, 0},
    {17, 3, "trkeep", -1, 0},
    {17, 3, "lastrow", -1, 0},
    {17, 3, "rtlrow", -1, 0},
    {17, 3, "ltrrow", -1, 0},
    {17, 3, "trbrdrt", 0, 0},
    {17, 3, "trbrdrl", 0, 0},
    {17, 3, "trbrdrb", 0, 0},
    {17, 3, "trbrdrr", 0, 0},
    {17, 3, "trbrdrh", 0, 0},
    {17, 3, "trbrdrv", 0, 0},
    {18, 3, "pict", 0, 0},
    {18, 3, "emfblip", 0, 0},
    {18, 3, "pngblip", 0, 0},
    {18, 3, "jpegblip", 0, 0},
    {18, 3, "macpict", 0, 0},
    {18, 3, "pmmetafile", 0, 0},
    {18, 3, "wmetafile", 0, 0},
    {18, 3, "dibitmap", 0, 0},
    {18, 3, "wbitmap", 0, 0},
    {18, 3, "wbmbitspixel", 0, 0},
    {18, 3, "wbmplanes", 0, 0},
    {18, 3, "wbmwidthbytes", 0, 0},
    {18, 3, "picw", 0, 0},
    {18, 3, "pich", 0, 0},
    {18, 3, "picwGoal", 0, 0},
    {18, 3, "pichGoal", 0, 0},
    {18, 3, "picwgoal", 0, 0},
    {18, 3, "pichgoal", 0, 0},
    {18, 3, "picscalex", 0, 0},
    {18, 3, "picscaley", 0, 0},
    {18, 3, "picscaled", 0, 0},
    {18, 3, "piccropt", 0, 0},
    {18, 3, "piccropb", 0, 0},
    {18, 3, "piccropr", 0, 0},
    {18, 3, "piccropl", 0, 0},
    {18, 3, "picbmp", 0, 0},
    {18, 3, "picbpp", 0, 0},
    {18, 6, "bin", 0, 0},
    {18, 3, "width", 0, 0},
    {18, 3, "height", 0, 0},
    {18, 3, "NeXTGraphic", 0, 0},
    {19, 3, "cellx", -1, 0},
    {19, 3, "clmgf", -1, 0},
    {19, 3, "clmrg", -1, 0},
    {19, 3, "clvmgf", -1, 0},
    {19, 3, "clvmrg", -1, 0},
    {19, 3, "clbrdrb", -1, 0},
    {19, 3, "clbrdrt", -1, 0},
    {19, 3, "clbrdrl", -1, 0},
    {19, 3, "clbrdrr", -1, 0},
    {19, 3, "clshdng", -1, 0},
    {19, 3, "clcfpat", -1, 0},
    {19, 3, "clcbpat", -1, 0},
    {19, 3, "clbghoriz", -1, 0},
    {19, 3, "clbgvert", -1, 0},
    {19, 3, "clbgfdiag", -1, 0},
    {19, 3, "clbgbdiag", -1, 0},
    {19, 3, "clbgcross", -1, 0},
    {19, 3, "clbgdcross", -1, 0},
    {19, 3, "clbgdkhor", -1, 0},
    {19, 3, "clbgdkvert", -1, 0},
    {19, 3, "clbgdkfdiag", -1, 0},
    {19, 3, "clbgdkbdiag", -1, 0},
    {19, 3, "clbgdkcross", -1, 0},
    {19, 3, "clbgdkdcross", -1, 0},
    {19, 3, "clvertalt", -1, 0},
    {19, 3, "clvertalc", -1, 0},
    {19, 3, "clvertalb", -1, 0},
    {19, 3, "cltxlrtb", -1, 0},
    {19, 3, "cltxtbrl", -1, 0},
    {20, 3, "objemb", 0, 0},
    {20, 3, "objlink", 0, 0},
    {20, 3, "objautlink", 0, 0},
    {20, 3, "objsub", 0, 0},
    {20, 3, "objpub", 0, 0},
    {20, 3, "objicemb", 0, 0},
    {20, 3, "objhtml", 0, 0},
    {20, 3, "objocx", 0, 0},
    {20, 3, "linkself", 0, 0},
    {20, 3, "objlock", 0, 0},
    {20, 3, "objupdate", 0, 0},
    {20, 3, "objclass", 0, 0},
    {20, 3, "objname", 0, 0},
    {20, 3, "objtime", 0, 0},
    {20, 3, "objh", 0, 0},
    {20, 3, "objw", 0, 0},
    {20, 3, "objsetsize", 0, 0},
    {20, 3, "objalign", 0, 0},
    {20, 3, "objtransy", 0, 0},
    {20, 3, "objcropt", 0, 0},
    {20, 3, "objcropb", 0, 0},
    {20, 3, "objcropl", 0, 0},
    {20, 3, "objcropr", 0, 0},
    {20, 3, "objscalex", 0, 0},
    {20, 3, "objscaley", 0, 0},
    {20, 3, "objdata", 0, 0},
    {20, 3, "objalias", 0, 0},
    {20, 3, "objsect", 0, 0},
    {20, 3, "rsltrtf", 0, 0},
    {20, 3, "rsltpict", 0, 0},
    {20, 3, "rsltbmp", 0, 0},
    {20, 3, "rslttxt", 0, 0},
    {20, 3, "rsltmerge", 0, 0},
    {20, 3, "result", 0, 0},
    {20, 3, "objattph", 0, 0},
    {25, 5, "par", -1, 0},
    {25, 5, "line", -1, 0},
    {25, 5, "sect", -1, 0},
    {25, 5, "page", -1, 0},
    {25, 5, "column", -1, 0},
    {25, 5, "tab", -1, 0},
    {25, 5, "emdash", -1, 0},
    {25, 5, "endash", -1, 0},
    {25, 5, "bullet", -1, 0},
    {25, 5, "lquote", -1, 0},
    {25, 5, "rquote", -1, 0},
    {25, 5, "rdblquote", -1, 0},
    {25, 5, "ldblquote", -1, 0},
    {25, 5, "ltrmark", -1, 0},
    {25, 5, "rtlmark", -1, 0},
    {25, 5, "zwj", -1, 0},
    {25, 5, "zwnj", -1, 0},
    {26, 3, "u", -1, 0},
};

// The indexed form of kRtfRows. Both maps hold indexes into rows, so rows must not be reordered
// once they are filled.
struct RtfTables
{
    // FindRtfControlWord hands out pointers to these elements, so the vector must not change after
    // it is built.
    std::vector<RtfWordRow> rows;
    // Per record type: the first row of each word, and the rows in slot order.
    std::unordered_map<int, std::unordered_map<std::string_view, size_t>> byWord;
    // The position in the inner vector is the slot, and the vector's size is the number of slots a
    // record of that type needs.
    std::unordered_map<int, std::vector<size_t>> byType;
};

// Builds the tables on the first call and returns the same object from then on. The static
// initialiser runs once even when several threads arrive together, and the object lasts until the
// program ends, so pointers to its rows can be kept.
const RtfTables& RtfWordTables()
{
    static const RtfTables tables = [] {
        RtfTables t;
        t.rows.reserve(std::size(kRtfRows));
        for (const RtfRowText& r : kRtfRows) {
            std::vector<size_t>& ofType = t.byType[r.recordType];
            const size_t index = t.rows.size();
            // The slot is the number of rows of this type already seen. With 30 rows of type 1
            // ahead of it, "pard" gets index 30 but slot 0 in type 2, and "s" after it gets index
            // 31 and slot 1. The slot must be taken before the index is pushed on the next line.
            t.rows.push_back({r.recordType, r.kind, r.word, r.defaultValue, r.tab, int(ofType.size())});
            ofType.push_back(index);
            // emplace leaves an existing entry alone, so for a word repeated within a type, such
            // as "_null" in type 8, the first row is found; the second still takes up a slot. The
            // string_view keys refer to string literals, which outlive the map.
            t.byWord[r.recordType].emplace(r.word, index);
        }
        return t;
    }();
    return tables;
}

// Compares character codes directly, so the answer doesn't depend on the locale and a negative
// char is simply not a digit.
bool RtfIsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The decimal number at the start of the text (a minus sign first allowed),
// held within 32 bits.
int32_t RtfParseParameter(std::string_view text)
{
    // Reading stops at the first character that isn't a digit. Empty text or a lone minus sign
    // gives 0.
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    int64_t value = 0;
    for (; i < text.size() && RtfIsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping after each digit keeps the next multiplication by ten well inside 64 bits,
        // however many digits follow. "99999999999" gives 2147483647, and with a minus sign in
        // front -2147483647, so the final cast cannot overflow.
        if (value > INT32_MAX) value = INT32_MAX;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

} // namespace

// Reads the token at the cursor without moving it, so calling it twice gives the same token;
// SkipRtfToken does the moving. Returns false only at the end of the text, with the token reset. A
// returned token is at least one character long, so a loop that reads and skips comes to an end.
bool NextRtfToken(RtfToken& token, const RtfPosition& position)
{
    // Clears whatever the caller's token held from an earlier read, since the branches below set
    // only the fields that apply to them.
    token = RtfToken{};
    const std::string_view text = position.text;
    const size_t start = position.cursor;
    if (start >= text.size()) return false;
    token.text = start;
    size_t i = start;
    // A backslash starts a control word unless an apostrophe follows, which marks a hex escape and
    // is left to the loop. A backslash that is the last character counts as a word with no
    // letters.
    if (text[i] == '\\' && (i + 1 >= text.size() || text[i + 1] != '\'')) {
        token.kind = kRtfWord;
        ++i;
    }
    bool done = false;
    while (!done && i < text.size()) {
        const char c = text[i];
        // False for a control word from the first pass on, because its backslash has already been
        // passed. The cases below use it to tell a character that is a token by itself from one
        // that ends the token before it.
        const bool atStart = i == start;
        switch (c) {
        case ' ':
            // In text a space is ordinary content. After a control word one space is the
            // delimiter: it is counted in the token and ends it, so of two spaces after a word the
            // second begins the following text.
            if (token.kind == kRtfNothing) token.kind = kRtfText;
            ++i;
            if (token.kind == kRtfWord) done = true;
            break;
        case ';':
            // A semicolon is a separator of its own only straight after a control word, as in
            // "\red0\green0\blue0;". Elsewhere it is text. Text that follows a word also stops
            // before a semicolon: after "\f1 ", "a;b" gives the text "a", and then ";b" as a
            // second text token, because the previous kind is by then text.
            if (position.previousKind == kRtfWord || token.kind == kRtfWord) {
                if (atStart) {
                    token.kind = kRtfSemicolon;
                    ++i;
                }
                done = true;
            } else {
                if (token.kind == kRtfNothing) token.kind = kRtfText;
                ++i;
            }
            break;
        case '\\':
            if (atStart) {
                token.kind = kRtfEscape;
                // Takes the backslash, the apostrophe and two digits as one token, or what is left
                // if the text ends sooner. Each escape token covers one byte, so a double-byte
                // character spans two of them.
                i = std::min(text.size(), start + 4);
            }
            // In the middle of a token the backslash is not consumed; it starts the next token.
            done = true;
            break;
        case '{':
        case '}':
            // A brace is a token by itself. Met inside a word or text it ends that token and is
            // left for the next read, so that group depth is counted in SkipRtfToken.
            if (atStart) {
                token.kind = c == '{' ? kRtfOpen : kRtfClose;
                ++i;
            }
            done = true;
            break;
        default:
            // Inside a control word the kind stays as it is and the character joins the word. A
            // word therefore ends only at a space, semicolon, backslash, brace or the end of the
            // text.
            if (token.kind == kRtfNothing) token.kind = kRtfText;
            ++i;
            break;
        }
    }
    // Includes the backslash of a word and its delimiting space, so that skipping by this length
    // lands on the first character of the next token.
    token.length = i - start;
    if (token.kind == kRtfWord) {
        // Leaves out the backslash. When it is the last character of the text, start + 1 equals
        // the text's size, which substr accepts and answers with an empty view.
        std::string_view letters = text.substr(start + 1, token.length - 1);
        // The delimiter has to go before the scan for digits, which works from the back and would
        // stop at the space.
        if (!letters.empty() && letters.back() == ' ') letters.remove_suffix(1);
        size_t tail = letters.size();
        // Walks back over the number at the end of the word: "fs24" splits into "fs" and 24,
        // "li-720" into "li" and -720. Digits that have letters after them stay part of the name.
        while (tail > 0 && (RtfIsDigit(letters[tail - 1]) || letters[tail - 1] == '-'))
            --tail;
        if (tail < letters.size()) {
            token.parameter = RtfParseParameter(letters.substr(tail));
            letters = letters.substr(0, tail);
        } else if (letters.starts_with("cf")) {
            // Words beginning with "cf" count as 0 when written without a number, so "\cf" is the
            // same as "\cf0". Other words without a number keep the parameter a fresh RtfToken
            // has.
            token.parameter = 0;
        }
        // Names longer than kRtfWordMax are cut here, so a table word longer than that could not
        // be matched.
        token.word.assign(letters.substr(0, kRtfWordMax));
    }
    return true;
}

// Moves past a token and records its effect on the position. The token must be the one just read
// at this position, because the cursor advances by its length and not to its offset. Returns 0
// when a group opened, 1 when one closed and 2 for anything else.
int SkipRtfToken(const RtfToken& token, RtfPosition& position)
{
    position.cursor = std::min(position.text.size(), position.cursor + token.length);
    // NextRtfToken judges a semicolon by this kind, so moving the cursor without setting it would
    // change how the next token is read.
    position.previousKind = token.kind;
    if (token.kind == kRtfOpen) {
        ++position.depth;
        // Set by an opening brace and cleared here only by a closing one; the other tokens leave
        // it as it was.
        position.justOpened = true;
        return 0;
    }
    if (token.kind == kRtfClose) {
        // Surplus closing braces leave the depth at 0 and still return 1.
        if (position.depth > 0) --position.depth;
        position.justOpened = false;
        return 1;
    }
    return 2;
}

// Looks the word up among the rows of one record type; null means that the record has no such
// word, though another type may. The row belongs to the static tables, so the caller doesn't free
// it and may keep the pointer.
const RtfWordRow* FindRtfControlWord(int recordType, std::string_view word)
{
    const RtfTables& tables = RtfWordTables();
    const auto type = tables.byWord.find(recordType);
    if (type == tables.byWord.end()) return nullptr;
    const auto row = type->second.find(word);
    return row == type->second.end() ? nullptr : &tables.rows[row->second];
}

// Sizes a record for its type and sets the defaults, which has to happen before a word can be
// stored in it. Used on a filled record of the same type it puts integers, switches and nested
// borders back to their defaults but leaves the record's text alone. A type without rows gets no
// slots.
void InitRtfRecord(int type, RtfRecord& record)
{
    const RtfTables& tables = RtfWordTables();
    record.type = type;
    const auto rows = tables.byType.find(type);
    const size_t count = rows == tables.byType.end() ? 0 : rows->second.size();
    record.values.resize(count);
    // There is a border entry for every slot, so one slot number serves both vectors; only the
    // slots of nested-border rows are initialised and handed out by Border.
    record.borders.resize(count);
    for (size_t slot = 0; slot < count; ++slot) {
        const RtfWordRow& row = tables.rows[rows->second[slot]];
        if (row.kind == kRtfInteger || row.kind == kRtfSwitch) record.values[slot] = row.defaultValue;
        // Each paragraph edge carries a complete border record of its own. The rows of the border
        // type must not contain a nested border themselves, or this call would never stop.
        if (row.kind == kRtfNestedBorder) InitRtfRecord(kRtfBorderRecord, record.borders[slot]);
    }
}

// Reads a value by its word. Returns -1 for a word the record type lacks and for a record not yet
// initialised. Since -1 is also the default of many rows, a caller can't tell an unknown word from
// one that was not set.
int32_t RtfRecord::Field(std::string_view word) const
{
    const RtfWordRow* row = FindRtfControlWord(type, word);
    return row && size_t(row->slot) < values.size() ? values[size_t(row->slot)] : -1;
}

// Stores a value by its word, without regard to the row's kind. A word the type lacks, or a record
// without slots, is passed over silently.
void RtfRecord::SetField(std::string_view word, int32_t value)
{
    const RtfWordRow* row = FindRtfControlWord(type, word);
    if (row && size_t(row->slot) < values.size()) values[size_t(row->slot)] = value;
}

// Gives the nested border record for a word such as "brdrt", or null if the word is not a nested
// border of this type. The pointer leads into this record's own vector, so it must not be used
// after that vector is resized or the record is gone.
RtfRecord* RtfRecord::Border(std::string_view word)
{
    const RtfWordRow* row = FindRtfControlWord(type, word);
    if (!row || row->kind != kRtfNestedBorder || size_t(row->slot) >= borders.size()) return nullptr;
    return &borders[size_t(row->slot)];
}

// Stores one control word in the record and returns 1 if the row was dealt with, or 0 if the
// caller has to act on it. The text must be the one the token was read from, because the token
// holds an offset and not the characters.
int ApplyRtfControlWord(const RtfWordRow& row, const RtfToken& token, std::string_view text,
                        RtfRecord& record)
{
    // The slot has meaning only within its own record type. Without this check a row of another
    // type would write to an unrelated value, and a record that was never initialised would be
    // written past its end.
    if (row.recordType != record.type || size_t(row.slot) >= record.values.size()) return 0;
    switch (row.kind) {
    case kRtfString: {
        // The offset is held to the text's size because substr throws when it starts beyond the
        // end; a length that runs too far is cut by substr itself.
        const std::string_view characters = text.substr(std::min(token.text, text.size()), token.length);
        // The row's default serves as the limit here: with a limit of 40, a name of 50 characters
        // keeps its first 40.
        record.text.assign(characters.substr(0, size_t(row.defaultValue)));
        return 1;
    }
    case kRtfInteger:
        // The row's default is not consulted: a word without a number stores what NextRtfToken
        // left in the parameter.
        record.values[size_t(row.slot)] = token.parameter;
        return 1;
    case kRtfSwitch:
        // Exactly 1 turns the switch on; any other parameter, 2 as well as 0, is stored as 0.
        record.values[size_t(row.slot)] = token.parameter == 1 ? 1 : 0;
        return 1;
    // Counts as handled although nothing is stored, so the caller doesn't treat the word as
    // unknown.
    case kRtfIgnored:
        return 1;
    // Nested borders end up here: the caller gets 0 and has to fetch the record through Border to
    // fill it.
    default:
        return 0;
    }
}

// Decodes two neighbouring hex escapes, eight characters in all, as one double-byte character. On
// success it returns '?' and puts the UTF-16 unit in character; otherwise it returns 0 and
// character is 0.
char DecodeRtfPair(std::string_view eight, char16_t& character)
{
    character = 0;
    // Has to come first, since the fixed positions read below depend on its having accepted a
    // whole pair.
    if (!IsKeptRtfPair(eight)) return 0;
    // Positions 2 and 3 hold the digits of the first byte, 6 and 7 those of the second; between
    // them lie the second backslash and apostrophe.
    const char bytes[2] = {static_cast<char>(RtfHexByte(eight[2], eight[3])),
                           static_cast<char>(RtfHexByte(eight[6], eight[7]))};
    WCHAR decoded[2] = {};
    // Code page 932 is Japanese Shift-JIS. The two bytes must come out as exactly one character; a
    // count of 2 would mean two single-byte characters, and those are not a pair.
    if (QelAnsiToUnicode(932, 0, bytes, 2, decoded, 2) != 1) return 0;
    character = decoded[0];
    return '?';
}

// Turns the escape at the start of the view into a character. A return of '?' means that the
// result is in character, 0 that the escape is none of those handled here, and anything else is
// the character itself. To have a pair decoded, the caller must pass the text of both escapes, as
// a single token holds only four characters.
char RtfEscapeChar(std::string_view escape, char16_t& character)
{
    character = 0;
    // An escape cut short by the end of the text has no two digits to read.
    if (escape.size() < 4) return 0;
    const std::string_view digits = escape.substr(2, 2);
    // Braces and backslashes meant as text arrive as escapes, because written plainly NextRtfToken
    // would take them for group marks or the start of a word. The digits are compared in lower
    // case.
    if (digits == "7b") return '{';
    if (digits == "7d") return '}';
    if (digits == "5c") return '\\';
    // This byte has a fixed replacement and is settled before pairs are tried, so an escape that
    // follows it is never joined to it.
    if (digits == "c9") {
        character = 0xF53A;
        return '?';
    }
    // Passes on at most the eight characters of one pair. With fewer, the view is handed over as
    // it is and the pair check decides.
    return DecodeRtfPair(escape.substr(0, std::min<size_t>(8, escape.size())), character);
}
