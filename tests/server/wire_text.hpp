// The small texts of the test server's exchanges: request bodies as JSON objects, query
// values, basic credentials, and the JSON answers and their dates.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json.hpp>

#include "state.hpp"

namespace clarid::testserver {

Reply JsonReply(const boost::json::value& value);

// The 404 reply for a thing that is not there: "app with id 9 doesn't exist".
Reply MissingReply(std::string_view thing, std::string_view id);

// The body as a JSON object, or the 400 reply that says it is none.
std::expected<boost::json::object, Reply> ObjectBody(const Exchange& request);

// The member's text when it is a non-empty string, or the 400 reply "Field 'KEY' is required".
std::expected<std::string, Reply> RequiredText(const boost::json::object& fields,
                                               std::string_view key);

// The member's text when it is a string, else `fallback`.
std::string TextOr(const boost::json::object& fields, std::string_view key, std::string fallback);

// The value of one query parameter, as written (the client sends plain numbers).
std::optional<std::string> QueryValue(std::string_view query, std::string_view name);

// A whole decimal number, or nullopt.
std::optional<std::int64_t> ToInteger(std::string_view text);

// "NAME:PASS" of an "Authorization: Basic ..." header, or nullopt when it is none.
std::optional<std::string> BasicCredentials(const Exchange& request);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Now, in the server's JSON form of a date: "2027-01-02T03:04:05Z".
std::string UtcNow();

}  // namespace clarid::testserver
