// PNG and JPEG through the system's imaging codecs (WIC): decoded from memory into 32-bit RGBA
// with straight alpha, and RGBA encoded as PNG.
#include "canvas/images/image_codec.h"

#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <string>

namespace nevrane {

namespace {

// Releases a COM interface when it goes.
template <class T>
class com_ptr {
public:
    com_ptr() = default;
    // A copy would release the same interface twice.
    com_ptr(const com_ptr&) = delete;
    com_ptr& operator=(const com_ptr&) = delete;
    ~com_ptr() {
        if (p_ != nullptr) p_->Release();
    }
    // For calls that return an interface through a pointer argument. Use it only while the holder
    // is empty: the old pointer is not released before it is overwritten.
    T** out() { return &p_; }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};

// COM for this thread (the canvas's thread), started once and kept.
bool StartCom() {
    // Runs once per thread and remembers the outcome, a failure included. RPC_E_CHANGED_MODE means
    // that COM is already running on this thread in another threading mode, which serves just as
    // well here.
    static thread_local const bool started = [] {
        const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        return SUCCEEDED(result) || result == RPC_E_CHANGED_MODE;
    }();
    return started;
}

bool MakeFactory(com_ptr<IWICImagingFactory>& factory) {
    // COM has to be started before the factory can be created, so the order of the two conditions
    // matters.
    return StartCom() && SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                                    IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out())));
}

std::string Reason(const char* format, const char* step, HRESULT result) {
    // Ten characters and the terminator fit: E_FAIL becomes 0x80004005.
    char code[16];
    wsprintfA(code, "0x%08lX", static_cast<unsigned long>(result));
    // Data that ends early or breaks the format: the codecs do not tell the two apart reliably.
    return std::string("corrupt or truncated ") + format + " data (" + step + " failed with " + code + ")";
}

// The format name goes only into messages, since WIC picks the decoder from the data itself. Each
// step runs only if the one before it succeeded, and the first failure is reported with the name
// of its stage.
image_decoding Decode(const std::uint8_t* bytes, std::size_t size, const char* format) {
    image_decoding result;
    com_ptr<IWICImagingFactory> factory;
    if (!MakeFactory(factory)) {
        result.error = std::string("no image codecs on this system for ") + format;
        return result;
    }
    com_ptr<IWICStream> stream;
    com_ptr<IWICBitmapDecoder> decoder;
    com_ptr<IWICBitmapFrameDecode> frame;
    com_ptr<IWICFormatConverter> converter;
    HRESULT hr = factory->CreateStream(stream.out());
    // The stream reads the caller's memory without copying it, so the bytes must stay valid until
    // the pixels are copied out below. The cast only satisfies the signature.
    if (SUCCEEDED(hr)) hr = stream->InitializeFromMemory(const_cast<BYTE*>(bytes), static_cast<DWORD>(size));
    if (FAILED(hr)) {
        result.error = Reason(format, "reading", hr);
        return result;
    }
    hr = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.out());
    // Only the first frame is read.
    if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, frame.out());
    if (FAILED(hr)) {
        result.error = Reason(format, "decoding the header", hr);
        return result;
    }
    // Starting from zero means that a failed GetSize is turned away by the check below. That check
    // comes before the pixel buffer is allocated, so a header with huge dimensions cannot ask for
    // that much memory.
    UINT width = 0, height = 0;
    frame->GetSize(&width, &height);
    if (width == 0 || height == 0 || width > static_cast<UINT>(kMaxImageSide) ||
        height > static_cast<UINT>(kMaxImageSide)) {
        result.error = "image of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels is larger than " + std::to_string(kMaxImageSide) + " a side";
        return result;
    }
    hr = factory->CreateFormatConverter(converter.out());
    if (SUCCEEDED(hr)) {
        hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom);
    }
    rgba_pixels pixels{static_cast<int>(width), static_cast<int>(height), {}};
    // Four bytes a pixel and no padding between rows: 3 x 2 pixels take 24 bytes, with a stride of
    // 12. The cast makes the product a size_t.
    pixels.bytes.resize(static_cast<std::size_t>(width) * height * 4);
    if (SUCCEEDED(hr)) {
        hr = converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.bytes.size()), pixels.bytes.data());
    }
    if (FAILED(hr)) {
        result.error = Reason(format, "decoding the pixels", hr);
        return result;
    }
    result.ok = true;
    result.image = std::move(pixels);
    return result;
}

}  // namespace

image_decoding decode_png(const std::uint8_t* bytes, std::size_t size) { return Decode(bytes, size, "PNG"); }

image_decoding decode_jpeg(const std::uint8_t* bytes, std::size_t size) { return Decode(bytes, size, "JPEG"); }

// Expects width * height * 4 bytes in the image. The file is built in a growing memory stream and
// copied out at the end, so file_bytes is untouched on failure.
bool encode_png(const rgba_pixels& image, std::vector<std::uint8_t>& file_bytes, std::string& error) {
    com_ptr<IWICImagingFactory> factory;
    if (!MakeFactory(factory)) {
        error = "no image codecs on this system";
        return false;
    }
    com_ptr<IStream> memory;
    com_ptr<IWICBitmapEncoder> encoder;
    com_ptr<IWICBitmapFrameEncode> frame;
    // TRUE makes the stream own its memory block and free it on the last release. The block must
    // therefore be copied while the stream is still held, and is not freed here.
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, memory.out());
    if (SUCCEEDED(hr)) hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out());
    if (SUCCEEDED(hr)) hr = encoder->Initialize(memory.get(), WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(frame.out(), nullptr);
    if (SUCCEEDED(hr)) hr = frame->Initialize(nullptr);
    if (SUCCEEDED(hr)) hr = frame->SetSize(static_cast<UINT>(image.width), static_cast<UINT>(image.height));
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppRGBA;
    // The call may replace the format with the nearest one the encoder supports, so the variable
    // has to be looked at again before writing.
    if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
    // Encoders that only take blue-green-red order get the channels swapped.
    std::vector<std::uint8_t> pixels = image.bytes;
    if (SUCCEEDED(hr) && IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA)) {
        // Swaps the first and third byte of each pixel: 1, 2, 3, 4 becomes 3, 2, 1, 4. It works on
        // the copy, as the caller's image is const.
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
    } else if (SUCCEEDED(hr) && !IsEqualGUID(format, GUID_WICPixelFormat32bppRGBA)) {
        // Writing RGBA bytes under some other layout would garble the picture, so it counts as a
        // failure.
        hr = E_FAIL;
    }
    if (SUCCEEDED(hr)) {
        hr = frame->WritePixels(static_cast<UINT>(image.height), static_cast<UINT>(image.width) * 4,
                                static_cast<UINT>(pixels.size()), pixels.data());
    }
    // The frame has to be committed before the encoder, and both before the stream holds a
    // complete file.
    if (SUCCEEDED(hr)) hr = frame->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    HGLOBAL global = nullptr;
    if (SUCCEEDED(hr)) hr = GetHGlobalFromStream(memory.get(), &global);
    if (FAILED(hr)) {
        error = Reason("PNG", "encoding", hr);
        return false;
    }
    // The memory block can be larger than what was written, so the length comes from the stream,
    // not from the block.
    STATSTG stat{};
    memory->Stat(&stat, STATFLAG_NONAME);
    const auto* data = static_cast<const std::uint8_t*>(GlobalLock(global));
    file_bytes.assign(data, data + stat.cbSize.QuadPart);
    GlobalUnlock(global);
    return true;
}

}  // namespace nevrane
