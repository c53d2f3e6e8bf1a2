#pragma once

// The kit's byte stream: cooking writes a cooked mesh into one, and the kit reads the mesh back from it.
// Values travel in the machine's byte order without padding. A read that the stream cannot serve copies
// nothing and answers false; the typed reads then give 0.

namespace kit
{
class Stream
{
public:
    virtual ~Stream() {}

    virtual bool ReadBuffer(void* destination, unsigned length) = 0;
    virtual Stream& StoreBuffer(void const* source, unsigned length) = 0;

    unsigned char ReadByte() { return Read<unsigned char>(); }
    unsigned short ReadWord() { return Read<unsigned short>(); }
    unsigned ReadDword() { return Read<unsigned>(); }
    float ReadFloat() { return Read<float>(); }
    double ReadDouble() { return Read<double>(); }

    Stream& StoreByte(unsigned char value) { return StoreBuffer(&value, sizeof value); }
    Stream& StoreWord(unsigned short value) { return StoreBuffer(&value, sizeof value); }
    Stream& StoreDword(unsigned value) { return StoreBuffer(&value, sizeof value); }
    Stream& StoreFloat(float value) { return StoreBuffer(&value, sizeof value); }
    Stream& StoreDouble(double value) { return StoreBuffer(&value, sizeof value); }

private:
    template <class T> T Read()
    {
        T value = T();
        if (!ReadBuffer(&value, sizeof value))
            return T();
        return value;
    }
};
} // namespace kit
