// p:transition: the transition into a slide (its kind with direction or
// variant, duration, how the show advances) and its sound, to and from the
// page's next-transition settings (Stsa::CNextTransitionInfo).
//
// Transitions the standard cannot name are written as the program's own
// extension element inside mc:AlternateContent, with a standard transition as
// the fallback for readers that do not know it; the extended transition table
// (document/model/exttransitions.h) names them. An extension transition whose type
// the table does not know is kept with its texts and written back as read.
// Sounds come from the sound gallery or go through the document's binary
// cache (HyperlinkMediaServices); without those services they are not read.
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/importhelper.h"

namespace Stsa {
class CNextTransitionInfo;
}

class CZOR_SlideTransition : public CSDImportHelper<CZOR_SlideTransition>
{
public:
    CZOR_SlideTransition(OOXMLElement* source, CPartBase* part, Stsa::CNextTransitionInfo& target);
    void RegisterHandlers() override;
    // The attributes (duration, advance), then the children.
    int ImportWithAttributes();

private:
    int ReadBlinds(OOXMLElement* e);
    int ReadChecker(OOXMLElement* e);
    int ReadCircle(OOXMLElement* e);
    int ReadDissolve(OOXMLElement* e);
    int ReadComb(OOXMLElement* e);
    int ReadCover(OOXMLElement* e);
    int ReadCut(OOXMLElement* e);
    int ReadDiamond(OOXMLElement* e);
    int ReadFade(OOXMLElement* e);
    int ReadNewsflash(OOXMLElement* e);
    int ReadPlus(OOXMLElement* e);
    int ReadPull(OOXMLElement* e);
    int ReadPush(OOXMLElement* e);
    int ReadRandom(OOXMLElement* e);
    int ReadRandomBar(OOXMLElement* e);
    int ReadSplit(OOXMLElement* e);
    int ReadStrips(OOXMLElement* e);
    int ReadWedge(OOXMLElement* e);
    int ReadWheel(OOXMLElement* e);
    int ReadWipe(OOXMLElement* e);
    int ReadZoom(OOXMLElement* e);
    int ReadSoundAction(OOXMLElement* e);
    int ReadExtension(OOXMLElement* e);
    int Set(int id);
    int SetOrientation(int id, OOXMLElement* e);

    Stsa::CNextTransitionInfo& m_target;
};

// p:sndAc: p:stSnd sets the sound (and its loop), p:endSnd clears it.
class CZOR_TransitionSoundAction : public CSDImportHelper<CZOR_TransitionSoundAction>
{
public:
    CZOR_TransitionSoundAction(OOXMLElement* source, CPartBase* part, Stsa::CNextTransitionInfo& target);
    void RegisterHandlers() override;

private:
    int ReadStart(OOXMLElement* e);
    int ReadEnd(OOXMLElement* e);

    Stsa::CNextTransitionInfo& m_target;
};

// p:stSnd: its p:snd, a gallery sound or one stored in the package.
class CZOR_TransitionStartSoundAction : public CSDImportHelper<CZOR_TransitionStartSoundAction>
{
public:
    CZOR_TransitionStartSoundAction(OOXMLElement* source, CPartBase* part, Stsa::CNextTransitionInfo& target);
    void RegisterHandlers() override;

private:
    int ReadSound(OOXMLElement* e);

    Stsa::CNextTransitionInfo& m_target;
};

// Reads p:transition into new settings that replace the page's (a page that
// holds no transitions ignores it). A failed child raises the part's status
// to 2; the answer is always 1.
int ImportTransition(OOXMLElement* element, CPartBase& part, CZorBaseSlide& page);

// Writes the settings as a p:transition child of the root (the standard form:
// attributes, the transition's element, the sound).
int ExportPlainTransition(OOXMLElement* root, CPartBase& part, const Stsa::CNextTransitionInfo& settings);
// The page's transition as its root writes it: nothing without settings; a
// slide's extended transition (or a kept unknown one) as an alternate content
// with a standard fallback; everything else in the standard form.
int ExportTransition(OOXMLElement* root, CPartBase& part, CZorBaseSlide& page);

void RegisterTransitionReaders(PartElementReaders& readers);
void RegisterTransitionWriters(PartElementWriters& writers);
