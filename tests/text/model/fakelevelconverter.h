// A list-level conversion standing in for the document-to-model one: a
// saved paragraph whose data, font and brush sets carry the record's left
// margin under item 1. Counts its calls, keeps the last face table key and
// fails on request.
#pragma once

#include "text/fonts/facetablekey.h"
#include "text/model/docliststyle.h"
#include "text/model/doctextprops.h"
#include "text/model/textparagraph.h"

struct FakeLevelConverter
{
    static inline int conversions = 0;
    static inline bool fail = false;
    static inline FaceTableKey lastKey{};

    static void Reset()
    {
        conversions = 0;
        fail = false;
        lastKey = FaceTableKey{};
    }

    static int Convert(const DocTextParagraphProperties& record, CQelParameterSet& out,
                       const FaceTableKey* key)
    {
        ++conversions;
        if (key) lastKey = *key;
        if (fail) return 0;
        const LONG margin = ParamGetInt(record.GetAttributes(), DocParaKey::MarL);
        out.Attach(CreateParameterSet(ZorTextClass::Paragraph));
        ParamSetInt(CQelParameterSet(out->CreateSubSet(ZorParagraphKey::Data, ZorTextClass::ParaData)), 1,
                    margin, PARAM_LONG);
        IQelParameterSet* format = out->CreateSubSet(ZorParagraphKey::Mark, ZorTextClass::Char)
                                       ->CreateSubSet(ZorCharKey::RunFormat, ZorTextClass::FormatRef)
                                       ->CreateSubSet(ZorTextFormatRefKey::Format, ZorTextClass::Format);
        ParamSetInt(CQelParameterSet(format->CreateSubSet(ZorTextFormatKey::Font, ZorTextClass::Font)), 1,
                    margin, PARAM_LONG);
        ParamSetInt(CQelParameterSet(format->CreateSubSet(ZorTextFormatKey::Brush, ZorTextClass::Brush)), 1,
                    margin, PARAM_LONG);
        return 1;
    }
};
