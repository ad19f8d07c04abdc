/*
 * Stores paints, images, glyph masks, clips and transforms as parallel columns, one per record
 * field, addressed by row number. Each append adds one entry to every column of its table, so
 * equal indexes belong to one record, and at_row builds a record for a row. Ids are not compared
 * here: appending the same id twice gives two rows. A new field has to join the make_room_for_row
 * call, the push_back list, at_row, clear and truncate together, or the columns stop lining up.
 */
#include "nevrane/retained/resources/resource_tables.h"

#include "runtime/parallel_columns.h"

#include <cstddef>
#include <utility>

namespace nevrane {

// Takes the record by value so that its id can be moved into the column: a temporary argument
// costs no copy of the text, a named one costs one. The new row's number is the row count from
// before the call.
void paint_table::append(paint_resource p) {
    // Comes before the first push_back and names every column, because a stop halfway through the
    // pushes would leave some columns one entry longer than the rest.
    make_room_for_row(id, red, green, blue, alpha, radius, borderWidth, opacity);
    id.push_back(std::move(p.id));
    red.push_back(p.red);
    green.push_back(p.green);
    blue.push_back(p.blue);
    alpha.push_back(p.alpha);
    radius.push_back(p.radius);
    borderWidth.push_back(p.borderWidth);
    opacity.push_back(p.opacity);
}

// The braces fill the record by position, so the order here must follow the field order of
// paint_resource; two swapped integer columns would still compile.
paint_resource paint_table::at_row(std::int32_t row) const {
    // row must be from 0 to one below the row count; the cast would turn -1 into a huge index.
    const auto r = static_cast<std::size_t>(row);
    return {id[r], red[r], green[r], blue[r], alpha[r], radius[r], borderWidth[r], opacity[r]};
}

void paint_table::clear() { clear_columns(id, red, green, blue, alpha, radius, borderWidth, opacity); }

// Under noexcept an exception leaving this call would end the program. rows must not be negative,
// since the cast would make it a huge count.
void paint_table::truncate(std::int32_t rows) noexcept {
    truncate_columns(static_cast<std::size_t>(rows), id, red, green, blue, alpha, radius, borderWidth, opacity);
}

void image_table::append(image_resource i) {
    make_room_for_row(id, kind, generation, width, height, sizeBytes, format, colorSpace, alphaMode, state, resident,
                      contentIdentity, payload, source);
    // Each text is moved out of i exactly once and not read afterwards, so the order of the pushes
    // does not matter among themselves.
    id.push_back(std::move(i.id));
    kind.push_back(std::move(i.kind));
    generation.push_back(i.generation);
    width.push_back(i.width);
    height.push_back(i.height);
    sizeBytes.push_back(i.sizeBytes);
    format.push_back(std::move(i.format));
    colorSpace.push_back(std::move(i.colorSpace));
    alphaMode.push_back(std::move(i.alphaMode));
    state.push_back(std::move(i.state));
    resident.push_back(i.resident);
    contentIdentity.push_back(std::move(i.contentIdentity));
    payload.push_back(std::move(i.payload));
    source.push_back(std::move(i.source));
}

// Copies all nine texts, payload included: a 512 x 512 image at four bytes a pixel means 2097152
// hexadecimal digits. Reading a single column at the row avoids that.
image_resource image_table::at_row(std::int32_t row) const {
    const auto r = static_cast<std::size_t>(row);
    return {id[r],         kind[r],      generation[r], width[r],    height[r],          sizeBytes[r], format[r],
            colorSpace[r], alphaMode[r], state[r],      resident[r], contentIdentity[r], payload[r],   source[r]};
}

void image_table::clear() {
    clear_columns(id, kind, generation, width, height, sizeBytes, format, colorSpace, alphaMode, state, resident,
                  contentIdentity, payload, source);
}

void image_table::truncate(std::int32_t rows) noexcept {
    truncate_columns(static_cast<std::size_t>(rows), id, kind, generation, width, height, sizeBytes, format, colorSpace,
                     alphaMode, state, resident, contentIdentity, payload, source);
}

void glyph_alpha_table::append(glyph_alpha_resource g) {
    make_room_for_row(id, width, height, stride, sizeBytes, format, payload, source);
    id.push_back(std::move(g.id));
    width.push_back(g.width);
    height.push_back(g.height);
    stride.push_back(g.stride);
    sizeBytes.push_back(g.sizeBytes);
    format.push_back(std::move(g.format));
    payload.push_back(std::move(g.payload));
    source.push_back(std::move(g.source));
}

glyph_alpha_resource glyph_alpha_table::at_row(std::int32_t row) const {
    const auto r = static_cast<std::size_t>(row);
    return {id[r], width[r], height[r], stride[r], sizeBytes[r], "a8-unorm-hex", payload[r], source[r]};
}

void glyph_alpha_table::clear() { clear_columns(id, width, height, stride, sizeBytes, format, payload, source); }

void glyph_alpha_table::truncate(std::int32_t rows) noexcept {
    truncate_columns(static_cast<std::size_t>(rows), id, width, height, stride, sizeBytes, format, payload, source);
}

// No bounds are tested here, so a clip of width 0 is stored like any other.
void clip_table::append(clip_resource c) {
    make_room_for_row(id, x, y, width, height, radius);
    id.push_back(std::move(c.id));
    x.push_back(c.x);
    y.push_back(c.y);
    width.push_back(c.width);
    height.push_back(c.height);
    radius.push_back(c.radius);
}

clip_resource clip_table::at_row(std::int32_t row) const {
    const auto r = static_cast<std::size_t>(row);
    return {id[r], x[r], y[r], width[r], height[r], radius[r]};
}

void clip_table::clear() { clear_columns(id, x, y, width, height, radius); }

void clip_table::truncate(std::int32_t rows) noexcept {
    truncate_columns(static_cast<std::size_t>(rows), id, x, y, width, height, radius);
}

void transform_table::append(transform_resource t) {
    make_room_for_row(id, translateX, translateY, scaleX, scaleY, rotation);
    id.push_back(std::move(t.id));
    // The X and Y columns are neighbours of one type, so a swap would compile; keep X before Y
    // here and in at_row.
    translateX.push_back(t.translateX);
    translateY.push_back(t.translateY);
    scaleX.push_back(t.scaleX);
    scaleY.push_back(t.scaleY);
    rotation.push_back(t.rotation);
}

transform_resource transform_table::at_row(std::int32_t row) const {
    const auto r = static_cast<std::size_t>(row);
    return {id[r], translateX[r], translateY[r], scaleX[r], scaleY[r], rotation[r]};
}

void transform_table::clear() { clear_columns(id, translateX, translateY, scaleX, scaleY, rotation); }

void transform_table::truncate(std::int32_t rows) noexcept {
    truncate_columns(static_cast<std::size_t>(rows), id, translateX, translateY, scaleX, scaleY, rotation);
}

}  // namespace nevrane
