// Mozilla User Preferences
user_pref("mail.account.account1.server", "server1");
user_pref("mail.server.server1.name", "Local Folders");
user_pref("mail.server.server1.type", "none");
