/// @file
/// The field table of a record: one list per record of its fields in order, with
/// their names, JSON keys and members. The JSON and XML codecs and the printed form
/// all walk the same table, so the three cannot drift apart.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <clarid/export.hpp>
#include <clarid/model/codec.hpp>
#include <clarid/model/date_time.hpp>
#include <clarid/model/json_object.hpp>

namespace clarid::model {

/// The key of a field that is never written to or read from JSON.
inline constexpr std::string_view kNoKey{};

/// One field: its name (in code, in XML and in the printed form), its JSON key, the
/// member, and whether JSON leaves it out when it is empty.
template <class Record, class Member>
struct Field {
  using MemberType = Member;
  std::string_view name;
  std::string_view key;
  Member Record::*member;
  bool omitEmpty = false;
};
/// Spelled out for compilers that deduce no aggregate's arguments by themselves.
template <class Record, class Member>
Field(std::string_view, std::string_view, Member Record::*) -> Field<Record, Member>;
template <class Record, class Member>
Field(std::string_view, std::string_view, Member Record::*, bool) -> Field<Record, Member>;

/// A record embedded as a base class: its fields belong to the outer record in
/// JSON, while the printed form shows it as one member under its type name.
template <class Base>
struct Embedded {
  using BaseType = Base;
  std::string_view name;
};

/// Each record specialises this with kName and kFields, a tuple of Field/Embedded.
template <class T>
struct RecordFields;

template <class T>
concept Record = requires {
  RecordFields<T>::kName;
  RecordFields<T>::kFields;
};

namespace detail {

template <class T>
struct IsRefListImpl : std::false_type {};
template <class R>
struct IsRefListImpl<std::optional<std::vector<std::shared_ptr<R>>>>
    : std::bool_constant<Record<R>> {
  using Element = R;
};
template <class T>
struct IsValueListImpl : std::false_type {};
template <class R>
struct IsValueListImpl<std::vector<R>> : std::bool_constant<Record<R>> {
  using Element = R;
};
template <class T>
struct IsEmbeddedImpl : std::false_type {};
template <class B>
struct IsEmbeddedImpl<Embedded<B>> : std::true_type {};

}  // namespace detail

template <class T>
concept RecordList = detail::IsRefListImpl<T>::value;

/// What the codecs take as a whole body: a record or a list of references to records.
template <class T>
concept Codable = Record<T> || RecordList<T>;

namespace detail {

/// The run-time view of the field tables that the codecs walk.
enum class Kind : std::uint8_t {
  kUnsigned,    ///< std::uint64_t
  kSigned,      ///< std::int64_t
  kBool,        ///< bool
  kText,        ///< std::string
  kDateTime,    ///< DateTime
  kJSONObject,  ///< JSONObject: JSON keeps it as it is; printed only when not empty
  kRecord,      ///< a record held by value
  kRefList,     ///< RefList<R>
  kValueList,   ///< std::vector<R>
};

struct RecordSchema;
struct ListOps;

struct TypeInfo {
  Kind kind;
  const RecordSchema* record = nullptr;  ///< kRecord
  const ListOps* list = nullptr;         ///< kRefList, kValueList
};

struct FieldInfo {
  std::string_view name;
  std::string_view key;  ///< empty: never in JSON
  bool omitEmpty;
  bool embedded;
  TypeInfo type;
  /// The member inside a record; the codecs pass const records through it too and
  /// only read them.
  void* (*access)(void* record);
  /// The key needs no escape in JSON, so the encoder writes it as it is.
  bool plainKey = false;
};

/// Printable ASCII without the bytes that the JSON encoder escapes.
constexpr bool IsPlainJSONText(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x80 || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&') {
      return false;
    }
  }
  return true;
}

struct RecordSchema {
  std::string_view name;
  std::span<const FieldInfo> fields;
};

struct ListOps {
  const RecordSchema* element;
  bool (*present)(const void* list);
  void (*setAbsent)(void* list);
  void (*setEmpty)(void* list);
  std::size_t (*size)(const void* list);
  /// The element at an index; nullptr for an absent reference.
  const void* (*at)(const void* list, std::size_t index);
  /// Makes the list present if needed and appends a new empty record.
  void* (*appendNew)(void* list);
  /// Appends an absent reference (lists of values append an empty record instead).
  void (*appendAbsent)(void* list);
};

template <class T>
struct Schema;
template <class L>
struct ListOpsOf;

template <class T>
inline constexpr bool kUnsupportedMember = false;

template <class M>
constexpr TypeInfo TypeOf() {
  if constexpr (std::is_same_v<M, std::uint64_t>) {
    return {Kind::kUnsigned};
  } else if constexpr (std::is_same_v<M, std::int64_t>) {
    return {Kind::kSigned};
  } else if constexpr (std::is_same_v<M, bool>) {
    return {Kind::kBool};
  } else if constexpr (std::is_same_v<M, std::string>) {
    return {Kind::kText};
  } else if constexpr (std::is_same_v<M, DateTime>) {
    return {Kind::kDateTime};
  } else if constexpr (std::is_same_v<M, JSONObject>) {
    return {Kind::kJSONObject};
  } else if constexpr (Record<M>) {
    return {Kind::kRecord, &Schema<M>::value};
  } else if constexpr (IsRefListImpl<M>::value) {
    return {Kind::kRefList, nullptr, &ListOpsOf<M>::value};
  } else if constexpr (IsValueListImpl<M>::value) {
    return {Kind::kValueList, nullptr, &ListOpsOf<M>::value};
  } else {
    static_assert(kUnsupportedMember<M>, "a record member of a type the codecs do not know");
  }
}

template <class T, std::size_t I>
constexpr FieldInfo FieldInfoAt() {
  constexpr const auto& kField = std::get<I>(RecordFields<T>::kFields);
  using F = std::remove_cvref_t<decltype(kField)>;
  if constexpr (IsEmbeddedImpl<F>::value) {
    using Base = typename F::BaseType;
    static_assert(std::is_base_of_v<Base, T>);
    return {kField.name,
            kNoKey,
            false,
            true,
            TypeOf<Base>(),
            [](void* record) -> void* { return static_cast<Base*>(static_cast<T*>(record)); }};
  } else {
    return {kField.name,
            kField.key,
            kField.omitEmpty,
            false,
            TypeOf<typename F::MemberType>(),
            [](void* record) -> void* {
              return &(static_cast<T*>(record)->*(std::get<I>(RecordFields<T>::kFields).member));
            },
            IsPlainJSONText(kField.key)};
  }
}

template <class T>
struct Schema {
  static constexpr auto kCount =
      std::tuple_size_v<std::remove_cvref_t<decltype(RecordFields<T>::kFields)>>;
  static constexpr auto kInfos = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<FieldInfo, kCount>{FieldInfoAt<T, I>()...};
  }
  (std::make_index_sequence<kCount>{});
  static constexpr RecordSchema value{RecordFields<T>::kName, kInfos};
};

/// The list operations are named static functions, not lambdas: g++ 12 numbers lambdas
/// in static member initialisers of class templates differently from one translation
/// unit to the next, and the linker then mixes up their bodies.
template <class R>
struct ListOpsOf<RefList<R>> {
  using List = RefList<R>;
  static List& Of(void* list) { return *static_cast<List*>(list); }
  static const List& Of(const void* list) { return *static_cast<const List*>(list); }
  static bool Present(const void* list) { return Of(list).has_value(); }
  static void SetAbsent(void* list) { Of(list).reset(); }
  static void SetEmpty(void* list) { Of(list).emplace(); }
  static std::size_t Size(const void* list) { return Of(list) ? Of(list)->size() : 0; }
  static const void* At(const void* list, std::size_t i) { return (*Of(list))[i].get(); }
  static void* AppendNew(void* list) {
    if (!Of(list)) Of(list).emplace();
    return Of(list)->emplace_back(std::make_shared<R>()).get();
  }
  static void AppendAbsent(void* list) {
    if (!Of(list)) Of(list).emplace();
    Of(list)->emplace_back();
  }
  static constexpr ListOps value{&Schema<R>::value, &Present,     &SetAbsent, &SetEmpty, &Size, &At,
                                 &AppendNew,        &AppendAbsent};
};

template <class R>
struct ListOpsOf<std::vector<R>> {
  using List = std::vector<R>;
  static List& Of(void* list) { return *static_cast<List*>(list); }
  static const List& Of(const void* list) { return *static_cast<const List*>(list); }
  static bool Present(const void*) { return true; }
  static void Clear(void* list) { Of(list).clear(); }
  static std::size_t Size(const void* list) { return Of(list).size(); }
  static const void* At(const void* list, std::size_t i) { return &Of(list)[i]; }
  static void* AppendNew(void* list) { return &Of(list).emplace_back(); }
  static void AppendAbsent(void* list) { Of(list).emplace_back(); }
  static constexpr ListOps value{&Schema<R>::value, &Present,     &Clear, &Clear, &Size, &At,
                                 &AppendNew,        &AppendAbsent};
};

/// "model::Message", or "model::RefList<model::Message>" for a list.
CLARID_EXPORT std::string TypeNameOf(const TypeInfo& type);

}  // namespace detail

template <Codable T>
std::string TypeName() {
  return detail::TypeNameOf(detail::TypeOf<T>());
}

}  // namespace clarid::model
