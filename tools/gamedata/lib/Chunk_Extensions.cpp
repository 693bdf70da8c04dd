// Extension package writer: "EXTN" with its package, file, function and option records.
#include "lib/ExtensionAssets.h"

namespace gamedata
{

namespace
{

void Text(ChunkBuilder& c, const std::string& text)
{
    c.OptionalText(text.empty() ? std::nullopt : std::optional<std::string>(text));
}

template <class T> std::vector<Label> Labels(DataFileBuilder& out, const std::vector<std::optional<T>>& slots)
{
    std::vector<Label> labels(slots.size());
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i]) labels[i] = out.NewLabel();
    return labels;
}

} // namespace

std::string ExtensionBase64(std::string_view text)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < text.size(); i += 3)
    {
        uint32_t group = uint32_t(uint8_t(text[i])) << 16;
        if (i + 1 < text.size()) group |= uint32_t(uint8_t(text[i + 1])) << 8;
        if (i + 2 < text.size()) group |= uint32_t(uint8_t(text[i + 2]));
        out += kAlphabet[group >> 18 & 63];
        out += kAlphabet[group >> 12 & 63];
        out += i + 1 < text.size() ? kAlphabet[group >> 6 & 63] : '=';
        out += i + 2 < text.size() ? kAlphabet[group & 63] : '=';
    }
    return out;
}

namespace detail
{

void WriteExtensions(DataFileBuilder& out, const std::vector<std::optional<ExtensionPackageDesc>>& packages)
{
    ChunkBuilder& c = out.Chunk(MakeTag("EXTN"));
    const std::vector<Label> packageLabels = Labels(out, packages);
    c.OffsetTable(packageLabels);
    for (size_t p = 0; p < packages.size(); ++p)
    {
        if (!packages[p]) continue;
        const ExtensionPackageDesc& package = *packages[p];
        const Label fileList = out.NewLabel(), optionList = out.NewLabel();
        c.Place(packageLabels[p]);
        Text(c, package.identifier);
        Text(c, package.name);
        Text(c, package.version);
        Text(c, package.extra);
        c.Offset(fileList);
        c.Offset(optionList);

        const std::vector<Label> fileLabels = Labels(out, package.files);
        c.Place(fileList);
        c.OffsetTable(fileLabels);
        for (size_t f = 0; f < package.files.size(); ++f)
        {
            if (!package.files[f]) continue;
            const ExtensionFileDesc& file = *package.files[f];
            const std::vector<Label> functionLabels = Labels(out, file.functions);
            c.Place(fileLabels[f]);
            Text(c, file.name);
            Text(c, file.finalFunction);
            Text(c, file.initFunction);
            c.I32(file.kind);
            c.I32(int32_t(file.functions.size()));
            for (const Label& l : functionLabels)
                c.Offset(l);
            for (size_t k = 0; k < file.functions.size(); ++k)
            {
                if (!file.functions[k]) continue;
                const ExtensionFunctionDesc& fn = *file.functions[k];
                c.Place(functionLabels[k]);
                Text(c, fn.name);
                c.I32(fn.id);
                c.I32(fn.callingConvention);
                c.I32(fn.returnType);
                Text(c, fn.externalName);
                c.I32(int32_t(fn.argumentTypes.size()));
                for (int32_t type : fn.argumentTypes)
                    c.I32(type);
            }
        }

        const std::vector<Label> optionLabels = Labels(out, package.options);
        c.Place(optionList);
        c.OffsetTable(optionLabels);
        for (size_t o = 0; o < package.options.size(); ++o)
        {
            if (!package.options[o]) continue;
            c.Place(optionLabels[o]);
            Text(c, package.options[o]->name);
            Text(c, package.options[o]->value);
            c.I32(package.options[o]->type);
        }
    }
}

} // namespace detail

} // namespace gamedata
