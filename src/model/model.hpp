// The server records with their JSON, XML and printed forms.
#pragma once

#include "model/adapters.hpp"
#include "model/application.hpp"
#include "model/client.hpp"
#include "model/codec.hpp"
#include "model/date_time.hpp"
#include "model/error.hpp"
#include "model/field_table.hpp"
#include "model/json_codec.hpp"
#include "model/message.hpp"
#include "model/paged_messages.hpp"
#include "model/printed.hpp"
#include "model/user.hpp"
#include "model/version_info.hpp"
#include "model/xml_codec.hpp"
