/// @file
/// The server records with their JSON, XML and printed forms.
#pragma once

#include <clarid/model/adapters.hpp>
#include <clarid/model/application.hpp>
#include <clarid/model/client.hpp>
#include <clarid/model/codec.hpp>
#include <clarid/model/date_time.hpp>
#include <clarid/model/error.hpp>
#include <clarid/model/field_table.hpp>
#include <clarid/model/json_codec.hpp>
#include <clarid/model/json_object.hpp>
#include <clarid/model/message.hpp>
#include <clarid/model/paged_messages.hpp>
#include <clarid/model/printed.hpp>
#include <clarid/model/user.hpp>
#include <clarid/model/version_info.hpp>
#include <clarid/model/xml_codec.hpp>
