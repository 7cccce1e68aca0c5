/*
 * Converts CAPI struct parameters between their encoded form and owned bytes, and packs typed
 * protocol settings into them. CMsgStruct stores the content without its length header, which is
 * added when the struct is written out. On the way out, the Build methods and the CNcpi overloads
 * collect fields in a vector and pass it to Assign, which enforces the 16-bit size limit. On the
 * way in, Parse methods read through a StructReader and accept short content, leaving absent
 * fields as they were. Field order in each Build and its Parse must therefore stay the same.
 */
#include "isdnlib/msg_struct.h"

#include <algorithm>
#include <cstring>

#include "isdnlib/capi_codec.h"

bool CMsgStruct::New(CAPIMSG position) {
  if (position == nullptr) return false;
  // 0xFF announces the long form: FF 2C 01 means 300 content bytes starting at offset 3. No bound
  // is checked here, so the whole struct must be known to be readable.
  std::size_t header = position[0] == 0xFF ? 3 : 1;
  std::size_t length = position[0] == 0xFF ? capi::GetWord(position + 1) : position[0];
  m_Data.assign(position + header, position + header + length);
  return true;
}

bool CMsgStruct::New(CAPIMSG position, std::size_t avail) {
  if (position == nullptr) return false;
  std::size_t header = 0, length = 0;
  // On failure the previous content is kept, unlike NewString, which clears first.
  if (!capi::ReadStructLength(position, avail, &header, &length)) return false;
  m_Data.assign(position + header, position + header + length);
  return true;
}

bool CMsgStruct::New(const char* data, WORD length) {
  // Clearing comes before the copy, so data must not point into this object's own bytes.
  m_Data.clear();
  if (data == nullptr || length == 0) return true;
  const BYTE* p = reinterpret_cast<const BYTE*>(data);
  m_Data.assign(p, p + length);
  return true;
}

bool CMsgStruct::NewString(const char* text, const BYTE* prefix, std::size_t prefixLength) {
  m_Data.clear();
  if (text == nullptr) return true;
  std::size_t n = std::strlen(text);
  // The total has to fit the 16-bit length field of the long form. The check precedes the copying,
  // so a refused text leaves the struct empty.
  if (prefixLength + n > 0xFFFF) return false;
  if (prefixLength > 0) m_Data.assign(prefix, prefix + prefixLength);
  m_Data.insert(m_Data.end(), text, text + n);
  return true;
}

std::size_t CMsgStruct::Get(BYTE* buffer, std::size_t size) const {
  std::size_t n = std::min(m_Data.size(), size);
  // An empty vector may have a null data pointer, which memcpy must not be given.
  if (n > 0) std::memcpy(buffer, m_Data.data(), n);
  return n;
}

std::size_t CMsgStruct::GetString(char* buffer, std::size_t size, std::size_t offset) const {
  // Besides refusing a buffer without room for text, this keeps both subtractions below from
  // wrapping. With 10 content bytes, offset 4 and size 4, three bytes and the NUL are written and
  // 4 is returned.
  if (size <= 1 || offset >= m_Data.size()) return 0;
  std::size_t n = std::min(m_Data.size() - offset, size - 1);
  std::memcpy(buffer, m_Data.data() + offset, n);
  buffer[n] = '\0';
  return n + 1;
}

void CMsgStruct::Fill(BYTE* out) const {
  std::size_t n = m_Data.size();
  // 255 already needs the long form because 0xFF as a length byte is the escape. The limit must
  // agree with GetEncodedSize: 254 content bytes take 255 encoded, 255 take 258.
  if (n < 255) {
    out[0] = static_cast<BYTE>(n);
    out += 1;
  } else {
    out[0] = 0xFF;
    capi::PutWord(out + 1, static_cast<WORD>(n));
    out += 3;
  }
  if (n > 0) std::memcpy(out, m_Data.data(), n);
}

std::vector<BYTE> CMsgStruct::Encoded() const {
  std::vector<BYTE> out(GetEncodedSize());
  Fill(out.data());
  return out;
}

// The length must not exceed 65535, as only its low 16 bits are written while all the content is
// appended. Content may be null when the length is 0.
void AppendStruct(std::vector<BYTE>* out, const BYTE* content, std::size_t length) {
  if (length < 255) {
    out->push_back(static_cast<BYTE>(length));
  } else {
    out->push_back(0xFF);
    out->push_back(static_cast<BYTE>(length));
    out->push_back(static_cast<BYTE>(length >> 8));
  }
  if (length > 0) out->insert(out->end(), content, content + length);
}

// As in the other reads of this class, a failure consumes nothing and leaves the output value
// alone; the Parse methods rely on this for absent trailing fields.
bool StructReader::Byte(BYTE* v) {
  if (Remaining() < 1) return false;
  *v = p_[pos_++];
  return true;
}

bool StructReader::Word(WORD* v) {
  if (Remaining() < 2) return false;
  *v = capi::GetWord(p_ + pos_);
  pos_ += 2;
  return true;
}

bool StructReader::Dword(DWORD* v) {
  if (Remaining() < 4) return false;
  *v = capi::GetDword(p_ + pos_);
  pos_ += 4;
  return true;
}

bool StructReader::Bytes(BYTE* out, std::size_t count) {
  if (Remaining() < count) return false;
  if (count > 0) std::memcpy(out, p_ + pos_, count);
  pos_ += count;
  return true;
}

// Yields a pointer into the source buffer, not a copy, and moves past header and content together.
bool StructReader::Struct(const BYTE** content, std::size_t* length) {
  std::size_t header = 0;
  if (!capi::ReadStructLength(p_ + pos_, Remaining(), &header, length)) return false;
  *content = p_ + pos_ + header;
  pos_ += header + *length;
  return true;
}

namespace {

void PushWord(std::vector<BYTE>* v, WORD w) {
  v->push_back(static_cast<BYTE>(w));
  v->push_back(static_cast<BYTE>(w >> 8));
}

bool Assign(CMsgStruct* s, const std::vector<BYTE>& v) {
  // Without this check the cast to WORD would cut the size: 65535 data bytes plus the three X.25
  // header bytes would become 2. The struct is emptied instead.
  if (v.size() > 0xFFFF) {
    s->Delete();
    return false;
  }
  return s->New(reinterpret_cast<const char*>(v.data()), static_cast<WORD>(v.size()));
}

}  // namespace

bool CNcpi::New(bool confirm, BYTE group, BYTE channel, const BYTE* data, WORD length) {
  // The cast selects the BYTE overload; a plain int would convert equally well to bool and BYTE
  // and make the call ambiguous.
  return New(static_cast<BYTE>(confirm ? 1 : 0), group, channel, data, length);
}

bool CNcpi::New(BYTE flags, BYTE group, BYTE channel, const BYTE* data, WORD length) {
  std::vector<BYTE> v{flags, group, channel};
  if (data != nullptr) v.insert(v.end(), data, data + length);
  return Assign(this, v);
}

bool CNcpi::New(WORD rate, EB3Resolution resolution, EB3Format format, WORD pages, const char* id,
                WORD idLength) {
  std::vector<BYTE> v;
  PushWord(&v, rate);
  PushWord(&v, resolution);
  PushWord(&v, format);
  PushWord(&v, pages);
  // A null id is still written, as an empty struct of one zero byte, whatever idLength says.
  AppendStruct(&v, reinterpret_cast<const BYTE*>(id), id ? idLength : 0);
  return Assign(this, v);
}

bool CNcpi::New(WORD rate, WORD wOptions, WORD format, const char* id, WORD idLength) {
  std::vector<BYTE> v;
  PushWord(&v, rate);
  PushWord(&v, wOptions);
  PushWord(&v, format);
  // Keeps the place of the page count, so that the station id starts at offset 8 in both T.30
  // layouts.
  PushWord(&v, 0);
  AppendStruct(&v, reinterpret_cast<const BYTE*>(id), id ? idLength : 0);
  return Assign(this, v);
}

bool CNcpi::New(WORD rate, WORD wProtocol) {
  std::vector<BYTE> v;
  PushWord(&v, rate);
  PushWord(&v, wProtocol);
  return Assign(this, v);
}

// Returns 0 for a word that is not wholly present, so callers cannot tell it from a stored 0.
WORD CNcpi::WordAt(std::size_t offset) const {
  return m_Data.size() > offset + 1 ? capi::GetWord(m_Data.data() + offset) : 0;
}

bool CNcpi::GetX25Confirm() const {
  return !m_Data.empty() && (m_Data[0] & 1);
}
BYTE CNcpi::GetX25Group() const {
  return m_Data.size() > 1 ? m_Data[1] : 0;
}
BYTE CNcpi::GetX25Channel() const {
  return m_Data.size() > 2 ? m_Data[2] : 0;
}

std::size_t CNcpi::GetX25Data(BYTE* buffer, std::size_t size) const {
  if (m_Data.size() <= 3) return 0;
  std::size_t n = std::min(m_Data.size() - 3, size);
  std::memcpy(buffer, m_Data.data() + 3, n);
  return n;
}

WORD CNcpi::GetRate() const {
  return WordAt(0);
}
WORD CNcpi::GetResolution() const {
  return WordAt(2);
}
WORD CNcpi::GetFormat() const {
  return WordAt(4);
}
WORD CNcpi::GetPages() const {
  return WordAt(6);
}

std::size_t CNcpi::GetStationId(char* buffer, std::size_t size) const {
  if (m_Data.size() <= 8 || size <= 1) return 0;
  CMsgStruct id;
  // The id is an encoded struct behind four words. The bounded New refuses a length that runs past
  // the stored content.
  if (!id.New(m_Data.data() + 8, m_Data.size() - 8)) return 0;
  return id.GetString(buffer, size);
}

void CB1Configuration::Build(CMsgStruct* out) const {
  // All zeros are sent as an empty struct. The two extended fields count only with m_bExtended
  // set, so an option value without that flag neither prevents this nor gets sent.
  bool all_zero = m_wMaxBitRate == 0 && m_wBitsPerCharacter == 0 && m_wParity == 0 && m_wStopBits == 0 &&
                  (!m_bExtended || (m_wOptions == 0 && m_wSpeedNegotiation == 0));
  out->Delete();
  if (all_zero) return;
  std::vector<BYTE> v;
  PushWord(&v, m_wMaxBitRate);
  PushWord(&v, m_wBitsPerCharacter);
  PushWord(&v, m_wParity);
  PushWord(&v, m_wStopBits);
  if (m_bExtended) {
    PushWord(&v, m_wOptions);
    PushWord(&v, m_wSpeedNegotiation);
  }
  Assign(out, v);
}

bool CB1Configuration::Parse(const BYTE* content, std::size_t length) {
  *this = CB1Configuration{};
  StructReader r(content, length);
  r.Word(&m_wMaxBitRate);
  r.Word(&m_wBitsPerCharacter);
  r.Word(&m_wParity);
  r.Word(&m_wStopBits);
  // The extended form is recognised by its size: 8 bytes of content leave the flag false, 10 or
  // more set it.
  if (r.Word(&m_wOptions)) m_bExtended = true;
  r.Word(&m_wSpeedNegotiation);
  return true;
}

// m_dwKind selects the layout: 1 is a lone options word, 2 is four bytes and three words (10
// bytes), and other values are four bytes and an XID struct, at least 5 bytes.
void CB2Configuration::Build(CMsgStruct* out) const {
  out->Delete();
  std::vector<BYTE> v;
  if (m_dwKind == 1) {
    if (m_wOptions == 0) return;
    PushWord(&v, m_wOptions);
  } else if (m_dwKind == 2) {
    if (m_bAddressA == 0 && m_bAddressB == 0 && m_bModuloMode == 0 && m_bWindowSize == 0 &&
        m_wDirection == 0 && m_wCodeWords == 0 && m_wMaxStringLength == 0) {
      return;
    }
    v = {m_bAddressA, m_bAddressB, m_bModuloMode, m_bWindowSize};
    PushWord(&v, m_wDirection);
    PushWord(&v, m_wCodeWords);
    PushWord(&v, m_wMaxStringLength);
  } else {
    if (m_bAddressA == 0 && m_bAddressB == 0 && m_bModuloMode == 0 && m_bWindowSize == 0 && m_Xid.IsEmpty()) {
      return;
    }
    v = {m_bAddressA, m_bAddressB, m_bModuloMode, m_bWindowSize};
    AppendStruct(&v, m_Xid.GetData(), m_Xid.GetLength());
  }
  Assign(out, v);
}

bool CB2Configuration::Parse(const BYTE* content, std::size_t length) {
  // The content does not tell its layout, so m_dwKind must be set before the call. Nothing is
  // reset first: fields missing from the content keep their old values.
  StructReader r(content, length);
  if (m_dwKind == 1) return r.Word(&m_wOptions) || true;
  r.Byte(&m_bAddressA);
  r.Byte(&m_bAddressB);
  r.Byte(&m_bModuloMode);
  r.Byte(&m_bWindowSize);
  if (m_dwKind == 2) {
    r.Word(&m_wDirection);
    r.Word(&m_wCodeWords);
    r.Word(&m_wMaxStringLength);
  } else {
    const BYTE* xid = nullptr;
    std::size_t n = 0;
    if (r.Struct(&xid, &n)) m_Xid.New(reinterpret_cast<const char*>(xid), static_cast<WORD>(n));
  }
  return true;
}

void CB3Configuration::Build(CMsgStruct* out, WORD b3Protocol) const {
  out->Delete();
  std::vector<BYTE> v;
  switch (b3Protocol) {
    case 1:
    case 2:
    case 3: {
      const WORD w[8] = {m_wLIC, m_wHIC, m_wLTC, m_wHTC, m_wLOC, m_wHOC, m_wModuloMode, m_wWindowSize};
      // Fields are known by position alone, so one nonzero value sends all eight words, 16 bytes;
      // with none the struct stays empty.
      bool any = false;
      for (WORD x : w) {
        any = any || x != 0;
        PushWord(&v, x);
      }
      if (!any) return;
      break;
    }
    case 4:
    case 5: {
      // Protocols 4 and 5 share one layout and differ in the first word: resolution for 4, options
      // for 5.
      WORD first = b3Protocol == 4 ? m_wResolution : m_wOptions;
      if (first == 0 && m_wFormat == 0 && m_StationId.IsEmpty() && m_Headline.IsEmpty()) return;
      PushWord(&v, first);
      PushWord(&v, m_wFormat);
      AppendStruct(&v, m_StationId.GetData(), m_StationId.GetLength());
      AppendStruct(&v, m_Headline.GetData(), m_Headline.GetLength());
      break;
    }
    default:
      return;
  }
  Assign(out, v);
}

bool CB3Configuration::Parse(const BYTE* content, std::size_t length, WORD b3Protocol) {
  StructReader r(content, length);
  if (b3Protocol >= 1 && b3Protocol <= 3) {
    // Same order as the array in Build; changing one without the other would swap fields silently.
    WORD* w[8] = {&m_wLIC, &m_wHIC, &m_wLTC, &m_wHTC, &m_wLOC, &m_wHOC, &m_wModuloMode, &m_wWindowSize};
    for (WORD* x : w) r.Word(x);
  } else if (b3Protocol == 4 || b3Protocol == 5) {
    r.Word(b3Protocol == 4 ? &m_wResolution : &m_wOptions);
    r.Word(&m_wFormat);
    const BYTE* s = nullptr;
    std::size_t n = 0;
    if (r.Struct(&s, &n)) m_StationId.New(reinterpret_cast<const char*>(s), static_cast<WORD>(n));
    if (r.Struct(&s, &n)) m_Headline.New(reinterpret_cast<const char*>(s), static_cast<WORD>(n));
  }
  return true;
}

void CBChannelInformation::Build(CMsgStruct* out) const {
  std::vector<BYTE> v;
  // Values above 4 are sent as 0. The channel word is written even then, so this struct is not
  // left empty for default values as the protocol configurations are.
  WORD channel = m_wChannel > 4 ? 0 : m_wChannel;
  PushWord(&v, channel);
  if (channel == 3) {
    PushWord(&v, m_wOperation);
    // The mask goes out at full size, making 35 bytes: two words and 31 mask bytes.
    v.insert(v.end(), m_ChannelMask, m_ChannelMask + sizeof(m_ChannelMask));
  } else if (channel == 4) {
    AppendStruct(&v, m_ChannelIdentification.GetData(), m_ChannelIdentification.GetLength());
  }
  Assign(out, v);
}

bool CBChannelInformation::Parse(const BYTE* content, std::size_t length) {
  *this = CBChannelInformation{};
  StructReader r(content, length);
  if (!r.Word(&m_wChannel)) return false;
  if (m_wChannel == 3) {
    r.Word(&m_wOperation);
    // Bytes copies nothing if asked for more than is left, so the count is limited first; a
    // shorter mask fills the front and the rest stays zero from the reset.
    std::size_t n = std::min(r.Remaining(), sizeof(m_ChannelMask));
    r.Bytes(m_ChannelMask, n);
  } else if (m_wChannel == 4) {
    const BYTE* s = nullptr;
    std::size_t n = 0;
    if (r.Struct(&s, &n)) m_ChannelIdentification.New(reinterpret_cast<const char*>(s), static_cast<WORD>(n));
  }
  return true;
}
