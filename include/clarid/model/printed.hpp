/// @file
/// The printed form of records, used in the texts of result records:
/// `&{ID:1 Name:x Messages:[0x5581c0 <nil>]}`.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include <clarid/export.hpp>
#include <clarid/model/field_table.hpp>

namespace clarid::model {

namespace detail {
CLARID_EXPORT std::string PrintRecord(const RecordSchema& schema, const void* record);
CLARID_EXPORT std::string PrintRefList(const ListOps& list, const void* value);
}  // namespace detail

/// The record form: {Field:value ...}, every field in order, without "&".
template <Record T>
std::string Printed(const T& record) {
  return detail::PrintRecord(detail::Schema<T>::value, &record);
}

/// A payload reference: "&" and the record form, or `<nil>` when absent.
template <class T>
requires Record<std::remove_const_t<T>> std::string PrintPayload(
    const std::shared_ptr<T>& payload) {
  if (!payload) return "<nil>";
  // Appended rather than "&" + text: GCC 12 at -O3 warns (-Wrestrict) about the
  // insertion at the front that operator+ makes, in every program that prints a payload.
  std::string text = "&";
  text += Printed(*payload);
  return text;  // the named text is moved out; append()'s reference would be copied
}

/// A payload list: the addresses of its records (`<nil>` for absent ones) in
/// brackets; "[]" when the list is absent or empty.
template <Record T>
std::string PrintPayload(const RefList<T>& payload) {
  return detail::PrintRefList(detail::ListOpsOf<RefList<T>>::value, &payload);
}

}  // namespace clarid::model
