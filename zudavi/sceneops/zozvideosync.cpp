// A video's file names reach what it feeds: the first file texture that uses it on a rename, and a texture, a
// light or a binding-table description on connection. The documents' videos are made here too before writing.
// Names only: nothing here opens, tests or resolves a file.

#include <cstring>

#include "zudavi/base/zozpathutils.h"
#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozvideo.h"

namespace zudavi {

namespace {

// Looks along the video's outgoing connections, where the textures it feeds are. A video that
// feeds none gives null, and the two rename methods then pass nothing on.
ZozFileTexture* VideoFirstTexture(const ZozVideo& video)
{
    if (video.mRootProperty.GetDstObjectCount<ZozFileTexture>() == 0)
        return nullptr;
    return video.mRootProperty.GetDstObject<ZozFileTexture>(0);
}

// ConnectVideos asks this before making a video for a binding table, so a table whose URL property
// already has one does not get a second when the function runs again.
bool VideoHasSource(const ZozProperty& property)
{
    return property.GetSrcObjectCount<ZozVideo>() > 0;
}

} // namespace

bool ZozVideo::SetFileName(const char* name)
{
    if (!ZozMediaClip::SetFileName(name))
        return true;
    if (ZozFileTexture* texture = VideoFirstTexture(*this))
        texture->SetFileName(name);
    return true;
}

bool ZozVideo::SetRelativeFileName(const char* name)
{
    if (!ZozMediaClip::SetRelativeFileName(name))
        return true;
    // The texture gets the name read back from the video rather than the argument, so it receives
    // what the base class stored. The temporary string lives until the call returns.
    if (ZozFileTexture* texture = VideoFirstTexture(*this))
        texture->SetRelativeFileName(GetRelativeFileName().Buffer());
    return true;
}

// Acts only when a link has been made with this video's root property as its source; on a
// disconnection no name is touched here. Every event, acted on or not, goes on to the base class,
// whose answer is returned.
bool ZozVideo::ConnectNotify(const ZozConnectEvent& event)
{
    if (event.GetType() == ZozConnectEvent::eConnected && event.GetDirection() == ZozConnectEvent::eOnDestination &&
        event.GetSrc() == mRootProperty) {
        const ZozProperty& dst = event.GetDst();
        ZozObject* owner = dst.IsValid() ? dst.GetZozObject() : nullptr;
        // Textures and lights take the video on their root property, a binding table on one named
        // property, so the table's branch does not use this flag. Without a valid destination the
        // owner is null and all three branches are skipped.
        const bool toRoot = owner && dst == owner->mRootProperty;
        const ZozString path = GetFileName();
        const ZozString relative = GetRelativeFileName();
        if (toRoot && owner->GetClassId().Is(ZozFileTexture::ClassId)) {
            auto* texture = static_cast<ZozFileTexture*>(owner);
            texture->SetFileName(path.Buffer());
            texture->SetRelativeFileName(relative.Buffer());
            texture->SetMediaName(GetName());
        }
        if (toRoot && owner->GetClassId().Is(ZozLight::ClassId))
            static_cast<ZozLight*>(owner)->FileName.Set(path);
        if (owner && owner->GetClassId().Is(ZozBindingTable::ClassId) &&
            std::strcmp(dst.GetNameAsCStr(), ZozBindingTable::sDescAbsoluteURL) == 0) {
            auto* table = static_cast<ZozBindingTable*>(owner);
            table->DescAbsoluteURL.Set(path);
            table->DescRelativeURL.Set(relative);
        }
    }
    return ZozMediaClip::ConnectNotify(event);
}

// Gives videos to three kinds of members in turn: textures, lights (through their nodes) and
// binding tables. Textures, nodes and lights that are references to another object are passed
// over.
void ZozDocument::ConnectVideos()
{
    ZozManager* manager = GetZozManager();
    for (int i = 0; i < GetMemberCount<ZozFileTexture>(); ++i) {
        ZozFileTexture* texture = GetMember<ZozFileTexture>(i);
        if (!texture || texture->IsAReferenceTo())
            continue;
        // Copies, so the buffers handed on below do not depend on the texture's own names, which
        // ConnectNotify rewrites when a video is connected to the texture.
        const ZozString fileName(texture->GetFileName());
        const ZozString relative(texture->GetRelativeFileName());
        const ZozString media(texture->GetMediaName());
        // One name out of the three is enough to ask for a video.
        if (fileName.IsEmpty() && relative.IsEmpty() && media.IsEmpty())
            continue;
        ConnectVideoToNodeUsing(texture, fileName.Buffer(), relative.Buffer(), media.Buffer(), texture->GetName(),
                                manager);
    }
    for (int i = 0; i < GetMemberCount<ZozNode>(); ++i) {
        ZozNode* node = GetMember<ZozNode>(i);
        if (!node || node->IsAReferenceTo())
            continue;
        ZozLight* light = node->GetLight();
        if (!light || light->IsAReferenceTo())
            continue;
        const ZozString path = light->FileName.Get();
        if (path.IsEmpty())
            continue;
        // The gobo's video goes on the node, named after the file part of the path.
        const ZozString part = ZozPathUtils::GetFileName(path.Buffer(), true);
        ConnectVideoToNodeUsing(node, path.Buffer(), nullptr, "", part.Buffer(), manager);
    }
    for (int i = 0; i < GetMemberCount<ZozBindingTable>(); ++i) {
        ZozBindingTable* table = GetMember<ZozBindingTable>(i);
        if (!table)
            continue;
        const ZozString absolute = table->DescAbsoluteURL.Get();
        const ZozString relative = table->DescRelativeURL.Get();
        if ((absolute.IsEmpty() && relative.IsEmpty()) || VideoHasSource(table->DescAbsoluteURL))
            continue;
        ZozVideo* video = ZozVideo::Create(manager, table->GetNameWithoutNameSpacePrefix().Buffer());
        if (!video)
            continue;
        // Both names must be set before the connection: ConnectNotify copies the video's names
        // into the table, so connecting a video without names would overwrite the table's URLs
        // with empty ones.
        video->SetFileName(absolute.Buffer());
        video->SetRelativeFileName(relative.Buffer());
        table->DescAbsoluteURL.ConnectSrcObject(video);
        AddMember(video);
    }
}

} // namespace zudavi
