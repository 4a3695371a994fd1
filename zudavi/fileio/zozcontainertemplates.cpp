#include "zudavi/fileio/zozcontainertemplates.h"

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/scenegraph/zozcontainer.h"
#include "zudavi/scenegraph/zozcontainertemplate.h"

namespace zudavi {

namespace {

// A template names its extensions; more than a real template ever has is a hostile file.
constexpr int kContainerTemplatesMaxExtends = 64;

// A template's file: its name's last dotted part with ".template".
ZozString ContainerTemplatesFileName(const ZozString& name)
{
    const int dot = name.ReverseFind('.');
    ZozString file = dot >= 0 ? name.Mid(size_t(dot + 1)) : name;
    file += ".template";
    return file;
}

} // namespace

bool ZozTemplateExtraction::Extract(const ZozString& name, int content, ZozString& path) const
{
    if (!mIsSafeName(name)) {
        if (mRefusals)
            mRefusals->SetCode(ZozStatus::eFailure, "Container template name \"%s\" names no template file",
                               name.Buffer());
        return false;
    }
    ZozIO& io = mIO;
    ZozString folder = io.GetContainerTemplateDirectory(name.Buffer(), true);
    if (folder.IsEmpty() || !io.FieldReadBegin("Content", content))
        return false;
    const ZozString file = ContainerTemplatesFileName(name);
    ZozString extracted = file;
    ZozString relative = file;
    const bool done = io.FieldReadEmbeddedFile(extracted, relative, folder.Buffer(), nullptr, ZozContainer::ClassId);
    io.FieldReadEnd();
    const char last = folder.Buffer()[folder.GetLen() - 1];
    if (last != '/' && last != '\\')
        folder += "/";
    // The file went where the record stream put it: a numbered or private folder when the first choice was taken
    // or refused.
    path = done && !extracted.IsEmpty() ? extracted : folder + file;
    return done;
}

bool ZozTemplateExtraction::ExtractExtends(ZozContainerTemplate& containerTemplate, const ZozString& path, int contents,
                                           bool result) const
{
    containerTemplate.ContainerTemplatePath.Set(path);
    ZozArray<ZozString*> extends;
    containerTemplate.ParseTemplateFile(path.Buffer(), extends);
    containerTemplate.ClearExtendTemplatePath();
    for (int i = 0; i < extends.GetCount() && i < kContainerTemplatesMaxExtends && i + 1 < contents; ++i) {
        ZozString extended;
        result = Extract(*extends[i], i + 1, extended);
        if (!result)
            break;
        containerTemplate.AddExtendTemplatePath(extended.Buffer());
    }
    ZozArrayDelete(extends);
    return result;
}

} // namespace zudavi
