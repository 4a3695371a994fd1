#pragma once
// Extracting a container's template files from its "Content" records below the media folder, as the generations
// that embed them do: the template the container names first, then the templates that one extends.

#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozIO;
class ZozStatus;
class ZozContainerTemplate;

struct ZozTemplateExtraction
{
    ZozIO& mIO;
    // Whether a template name may become folder and file names; a refused name extracts nothing.
    bool (*mIsSafeName)(const ZozString& name);
    // Told of a refused name when not null.
    ZozStatus* mRefusals;

    // The "Content" record of that index as the named template's file, in the folder its name gives below the
    // media folder; path receives where the file went (or was to go). False when nothing was extracted.
    bool Extract(const ZozString& name, int content, ZozString& path) const;
    // The templates the template file at path extends, from "Content" record 1 on, each recorded on the
    // template, until one fails or the records run out; the answer of the last extraction, or result for none.
    bool ExtractExtends(ZozContainerTemplate& containerTemplate, const ZozString& path, int contents,
                        bool result) const;
};

} // namespace zudavi
