#pragma once
// The item tables of the database tests: the server's standard item_db2
// (22 columns, MyISAM) and copies on other engines, with or without the
// comment column, and an option file for a private server.
#include "support/Files.h"

#include <filesystem>
#include <string>

namespace veltrik::test {

inline std::string ItemTableSql(const std::string& name, const std::string& engine, bool comment) {
    return "CREATE TABLE `" + name +
           "` (\n"
           "  `id` smallint(5) unsigned NOT NULL default '0',\n"
           "  `name_english` varchar(50) NOT NULL default '',\n"
           "  `name_japanese` varchar(50) NOT NULL default '',\n"
           "  `type` tinyint(2) unsigned NOT NULL default '0',\n"
           "  `price_buy` mediumint(10) unsigned default NULL,\n"
           "  `price_sell` mediumint(10) unsigned default NULL,\n"
           "  `weight` smallint(5) unsigned NOT NULL default '0',\n"
           "  `attack` smallint(3) unsigned default NULL,\n"
           "  `defence` tinyint(3) unsigned default NULL,\n"
           "  `range` tinyint(2) unsigned default NULL,\n"
           "  `slots` tinyint(2) unsigned default NULL,\n"
           "  `equip_jobs` int(12) unsigned default NULL,\n"
           "  `equip_upper` tinyint(8) unsigned default NULL,\n"
           "  `equip_genders` tinyint(2) unsigned default NULL,\n"
           "  `equip_locations` smallint(4) unsigned default NULL,\n"
           "  `weapon_level` tinyint(2) unsigned default NULL,\n"
           "  `equip_level` tinyint(3) unsigned default NULL,\n"
           "  `refineable` tinyint(1) unsigned default NULL,\n"
           "  `view` smallint(3) unsigned default NULL,\n"
           "  `script` text,\n"
           "  `equip_script` text,\n"
           "  `unequip_script` text,\n" +
           std::string(comment ? "  `comment` varchar(255) default NULL,\n" : "") +
           "  PRIMARY KEY (`id`)\n"
           ") ENGINE=" +
           engine + " DEFAULT CHARSET=latin1;\n";
}

// An option file for the server's socket: [client] with the connection,
// [veltrik] with `extra` (e.g. "table=..."); only its owner may read it, as
// a file with a password should be.
inline void PutOptionFile(const std::filesystem::path& file, const std::filesystem::path& socket,
                          const std::string& client, const std::string& extra = {}) {
    PutFile(file.string(), "[client]\nsocket=" + socket.string() + "\n" + client + "\n[veltrik]\n" + extra + "\n");
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

} // namespace veltrik::test
