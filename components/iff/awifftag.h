/*
 * Packs a tag given as four characters, as text or as a number into one unsigned integer, so that
 * tags made in different ways compare with a single integer test. The named constants after the
 * class go through the same constructors and therefore share that layout. A tag is a plain value:
 * copying it copies the number, and setValue and swapBytes change it in place. Nothing checks that
 * the characters are printable, so a mask and patterns with a zero byte are stored as tags too.
 */
#pragma once
// A four-character IFF tag held as one 32-bit value, its first character in the most significant byte, and
// the library's table of named tags.

#include <cstdint>

// The value is a number in host order, not an image of the file bytes. On a little-endian machine
// a tag filled by copying raw file bytes has to go through swapBytes before it equals a constant
// such as kFORM.
class awIffTag
{
public:
    awIffTag() = default;
    // Each character passes through uint8_t before it is widened. Where char is signed, a
    // character of 0x80 or more would otherwise spread its sign over the higher bytes and spoil
    // the letters beside it. F, O, R, M gives 0x464F524D.
    awIffTag(char c0, char c1, char c2, char c3)
        : mValue((std::uint32_t(std::uint8_t(c0)) << 24) | (std::uint32_t(std::uint8_t(c1)) << 16) |
                 (std::uint32_t(std::uint8_t(c2)) << 8) | std::uint32_t(std::uint8_t(c3)))
    {
    }
    // The first four characters of the text; a shorter text leaves zero bytes after its end.
    explicit awIffTag(const char* text)
    {
        // Runs four times whatever the length, so the first character reaches the high byte even
        // for short text: AB gives 0x41, 0x4142, 0x414200 and then 0x41420000. A null pointer
        // gives the zero tag.
        for (int i = 0; i < 4; ++i) {
            std::uint8_t c = text ? std::uint8_t(text[i]) : 0;
            mValue = (mValue << 8) | c;
            // Dropping the pointer at the terminator keeps the later rounds from reading beyond
            // the end of the string; they shift in zeros instead.
            if (!c)
                text = nullptr;
        }
    }
    // Not explicit, so a plain unsigned converts by itself and can be compared with a tag
    // directly. The number must already have the first character in its high byte.
    awIffTag(unsigned value) : mValue(value) {}

    unsigned value() const { return mValue; }
    // Points at the member itself, so it is valid as long as this object lives and sees later
    // changes. Read as bytes on a little-endian host, it gives the characters in reverse order.
    const unsigned* valueTchar() const { return &mValue; }
    void setValue(unsigned value) { mValue = value; }
    bool operator==(const awIffTag& other) const { return mValue == other.mValue; }
    bool operator!=(const awIffTag& other) const { return mValue != other.mValue; }
    // Changes the tag as well as returning it. FORM, 0x464F524D, becomes 0x4D524F46, and a second
    // call restores it.
    unsigned swapBytes()
    {
        mValue = __builtin_bswap32(mValue);
        return mValue;
    }

    // Declared here and defined below the class, because the type is still incomplete inside its
    // own body. The constructors are not constexpr, so these constants cannot serve as case
    // labels.
    static const awIffTag kFORM;
    static const awIffTag kCAT;
    static const awIffTag kLIST;
    static const awIffTag kPROP;
    // In the four group families the last character selects the alignment: flcore::setid uses 4
    // bytes for a 4, 8 bytes for an 8 and 2 bytes for the plain name, unless the enclosing group
    // asks for more.
    static const awIffTag kFOR4;
    static const awIffTag kFOR8;
    static const awIffTag kCAT4;
    static const awIffTag kCAT8;
    static const awIffTag kLIS4;
    static const awIffTag kLIS8;
    static const awIffTag kPRO4;
    static const awIffTag kPRO8;
    static const awIffTag kPATH;
    static const awIffTag kINCL;
    static const awIffTag kGEND;
    static const awIffTag kEOVC;
    static const awIffTag kAIFF;
    static const awIffTag kAIFC;
    static const awIffTag kAUTH;
    static const awIffTag kNAME;
    static const awIffTag kCPRT;
    static const awIffTag kANNO;
    static const awIffTag kCOMM;
    static const awIffTag kSSND;
    static const awIffTag kCOMT;
    static const awIffTag kDATE;
    static const awIffTag kBODY;
    static const awIffTag kFVER;
    static const awIffTag kFILE;
    static const awIffTag kDATA;
    static const awIffTag kMANY;
    static const awIffTag kUSER;
    static const awIffTag kWDGT;
    static const awIffTag kCIMG;
    static const awIffTag kTBHD;
    static const awIffTag kFLDS;
    static const awIffTag kCMAP;
    static const awIffTag kRAYT;
    static const awIffTag kTBMP;
    static const awIffTag kRGBA;
    static const awIffTag kZBUF;
    static const awIffTag kABUF;
    static const awIffTag kICON;
    static const awIffTag kRGB2;
    static const awIffTag kFONT;
    static const awIffTag kFHDR;
    static const awIffTag kFCHR;
    static const awIffTag kMDLF;
    static const awIffTag kMHDR;
    static const awIffTag kSGRP;
    static const awIffTag kPGSH;
    static const awIffTag kSHEL;
    static const awIffTag kSHDR;
    static const awIffTag kVRTX;
    static const awIffTag kEDGE;
    static const awIffTag kPOLY;
    static const awIffTag kCURV;
    static const awIffTag kSURF;
    static const awIffTag kTBUF;
    static const awIffTag kRPBM;
    static const awIffTag kGPBM;
    static const awIffTag kBPBM;
    static const awIffTag kAPBM;
    static const awIffTag kHTXT;
    static const awIffTag kPATN;
    static const awIffTag kPBGD;
    static const awIffTag kPAGE;
    static const awIffTag kPDEF;
    static const awIffTag kSHOW;
    static const awIffTag kSTYL;
    static const awIffTag kFTXT;
    static const awIffTag kRECT;
    static const awIffTag kCIRC;
    static const awIffTag kCARC;
    static const awIffTag kRCRV;
    static const awIffTag kSIMG;
    static const awIffTag kLINK;
    static const awIffTag kASDG;
    static const awIffTag kPROJ;
    static const awIffTag kGUIO;
    static const awIffTag kMRPH;
    static const awIffTag kPREV;
    static const awIffTag kOUTP;
    static const awIffTag kCOLR;
    static const awIffTag kGRUP;
    static const awIffTag kFRAM;
    static const awIffTag kSHAP;
    static const awIffTag kGMSK;
    static const awIffTag kFORx;
    static const awIffTag kCATx;
    static const awIffTag kLISx;
    static const awIffTag kPROx;
    static const awIffTag kZERO;

private:
    unsigned mValue = 0;
};

// The inline keyword lets many source files include these definitions while the program keeps one
// object for each constant.
inline const awIffTag awIffTag::kFORM("FORM");
// The space is the fourth character and part of the tag, 0x43415420. Without it the constructor
// would fill in a zero byte and the result would equal kCATx.
inline const awIffTag awIffTag::kCAT("CAT ");
inline const awIffTag awIffTag::kLIST("LIST");
inline const awIffTag awIffTag::kPROP("PROP");
inline const awIffTag awIffTag::kFOR4("FOR4");
inline const awIffTag awIffTag::kFOR8("FOR8");
inline const awIffTag awIffTag::kCAT4("CAT4");
inline const awIffTag awIffTag::kCAT8("CAT8");
inline const awIffTag awIffTag::kLIS4("LIS4");
inline const awIffTag awIffTag::kLIS8("LIS8");
inline const awIffTag awIffTag::kPRO4("PRO4");
inline const awIffTag awIffTag::kPRO8("PRO8");
inline const awIffTag awIffTag::kPATH("PATH");
inline const awIffTag awIffTag::kINCL("INCL");
inline const awIffTag awIffTag::kGEND("GEND");
inline const awIffTag awIffTag::kEOVC("EOVC");
inline const awIffTag awIffTag::kAIFF("AIFF");
inline const awIffTag awIffTag::kAIFC("AIFC");
inline const awIffTag awIffTag::kAUTH("AUTH");
inline const awIffTag awIffTag::kNAME("NAME");
inline const awIffTag awIffTag::kCPRT("(c) ");
inline const awIffTag awIffTag::kANNO("ANNO");
inline const awIffTag awIffTag::kCOMM("COMM");
inline const awIffTag awIffTag::kSSND("SSND");
inline const awIffTag awIffTag::kCOMT("COMT");
inline const awIffTag awIffTag::kDATE("DATE");
inline const awIffTag awIffTag::kBODY("BODY");
inline const awIffTag awIffTag::kFVER("FVER");
inline const awIffTag awIffTag::kFILE("FILE");
inline const awIffTag awIffTag::kDATA("DATA");
inline const awIffTag awIffTag::kMANY("MANY");
inline const awIffTag awIffTag::kUSER("USER");
inline const awIffTag awIffTag::kWDGT("WDGT");
inline const awIffTag awIffTag::kCIMG("CIMG");
inline const awIffTag awIffTag::kTBHD("TBHD");
inline const awIffTag awIffTag::kFLDS("FLDS");
inline const awIffTag awIffTag::kCMAP("CMAP");
inline const awIffTag awIffTag::kRAYT("RAYT");
inline const awIffTag awIffTag::kTBMP("TBMP");
inline const awIffTag awIffTag::kRGBA("RGBA");
inline const awIffTag awIffTag::kZBUF("ZBUF");
inline const awIffTag awIffTag::kABUF("ABUF");
inline const awIffTag awIffTag::kICON("ICON");
inline const awIffTag awIffTag::kRGB2("RGB2");
inline const awIffTag awIffTag::kFONT("FONT");
inline const awIffTag awIffTag::kFHDR("FHDR");
inline const awIffTag awIffTag::kFCHR("FCHR");
inline const awIffTag awIffTag::kMDLF("MDLF");
inline const awIffTag awIffTag::kMHDR("MHDR");
inline const awIffTag awIffTag::kSGRP("SGRP");
inline const awIffTag awIffTag::kPGSH("PGSH");
inline const awIffTag awIffTag::kSHEL("SHEL");
inline const awIffTag awIffTag::kSHDR("SHDR");
inline const awIffTag awIffTag::kVRTX("VRTX");
inline const awIffTag awIffTag::kEDGE("EDGE");
inline const awIffTag awIffTag::kPOLY("POLY");
inline const awIffTag awIffTag::kCURV("CURV");
inline const awIffTag awIffTag::kSURF("SURF");
inline const awIffTag awIffTag::kTBUF("TBUF");
inline const awIffTag awIffTag::kRPBM("RPBM");
inline const awIffTag awIffTag::kGPBM("GPBM");
inline const awIffTag awIffTag::kBPBM("BPBM");
inline const awIffTag awIffTag::kAPBM("APBM");
inline const awIffTag awIffTag::kHTXT("HTXT");
inline const awIffTag awIffTag::kPATN("PATN");
inline const awIffTag awIffTag::kPBGD("PBGD");
inline const awIffTag awIffTag::kPAGE("PAGE");
inline const awIffTag awIffTag::kPDEF("PDEF");
inline const awIffTag awIffTag::kSHOW("SHOW");
inline const awIffTag awIffTag::kSTYL("STYL");
inline const awIffTag awIffTag::kFTXT("FTXT");
inline const awIffTag awIffTag::kRECT("RECT");
inline const awIffTag awIffTag::kCIRC("CIRC");
inline const awIffTag awIffTag::kCARC("CARC");
inline const awIffTag awIffTag::kRCRV("RCRV");
inline const awIffTag awIffTag::kSIMG("SIMG");
inline const awIffTag awIffTag::kLINK("LINK");
inline const awIffTag awIffTag::kASDG("ASDG");
inline const awIffTag awIffTag::kPROJ("PROJ");
inline const awIffTag awIffTag::kGUIO("GUIO");
inline const awIffTag awIffTag::kMRPH("MRPH");
inline const awIffTag awIffTag::kPREV("PREV");
inline const awIffTag awIffTag::kOUTP("OUTP");
inline const awIffTag awIffTag::kCOLR("COLR");
inline const awIffTag awIffTag::kGRUP("GRUP");
inline const awIffTag awIffTag::kFRAM("FRAM");
inline const awIffTag awIffTag::kSHAP("SHAP");
// A mask rather than a name: ANDed with a tag value it clears the fourth character, so FOR4, FORM
// and FOR8 come out as the value of kFORx.
inline const awIffTag awIffTag::kGMSK(0xFFFFFF00u);
inline const awIffTag awIffTag::kFORx('F', 'O', 'R', 0);
inline const awIffTag awIffTag::kCATx('C', 'A', 'T', 0);
inline const awIffTag awIffTag::kLISx('L', 'I', 'S', 0);
inline const awIffTag awIffTag::kPROx('P', 'R', 'O', 0);
// The u suffix matters: a plain 0 converts equally well to unsigned and to a null character
// pointer, and the call would be ambiguous.
inline const awIffTag awIffTag::kZERO(0u);
