#pragma once
// The parts of a character link record every ZOZ generation writes alike: whether a slot counts as set, the
// offsets as the character's mirror properties hold them, and the rotation space. Which fields surround them (a
// link's node, repeated offsets, the parent rotation offset) stays with each writer.

namespace zudavi {

class ZozCharacterLink;
class ZozIO;
class ZozScene;
class ZozVector4;

// A link is written when its node belongs to the scene or it has a template name.
bool ZozCharacterLinkIsWritten(const ZozCharacterLink& link, const ZozScene& scene);

// The link's offsets from its mirror properties where those are valid: the character's properties are what a
// user edits.
void ZozCharacterLinkRefreshOffsets(ZozCharacterLink& link);

// Three doubles as the fields x, y and z, in that order.
void ZozWriteCharacterLinkOffset(ZozIO& io, const char* x, const char* y, const char* z, const ZozVector4& value);

// The "ROTATIONSPACE" field and block of the link.
void ZozWriteCharacterLinkRotationSpace(ZozIO& io, const ZozCharacterLink& link);

} // namespace zudavi
