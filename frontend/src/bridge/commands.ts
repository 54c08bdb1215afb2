import type * as R from './records';

/** What each argument key carries. A key means the same in every command, unless a colon names a variant. */
interface ArgumentTypes {
  account: R.AccountConfig;
  accountId: string;
  action: R.PendingAction;
  aiDraft: string;
  allow: boolean;
  apiKey: string;
  approved: boolean;
  at: string;
  bcc: string[];
  body: string;
  cc: string[];
  choice: R.Choice;
  color: string;
  create: string;
  description: string;
  draft: R.PresetDraft;
  email: string;
  'email:message': R.EmailMessage;
  enabled: boolean;
  files: R.FileIn[];
  flagged: boolean;
  folder: string;
  folderId: string;
  force: boolean;
  handled: boolean;
  history: R.ChatTurn[];
  html: string;
  id: string;
  'id:number': number;
  ids: string[];
  images: boolean;
  instruction: string;
  label: string;
  limit: number;
  loginHint: string;
  mail: R.Compose;
  mails: R.Undone[];
  maxUid: number;
  message: string;
  messageId: string;
  name: string;
  newMail: boolean;
  open: boolean;
  parent: string;
  parentId: string;
  part: number;
  password: string;
  path: string;
  paths: string[];
  pinned: boolean;
  preset: R.Preset;
  provider: R.OAuthProvider;
  providerId: string;
  quality: string;
  query: string;
  replies: boolean;
  replyAll: boolean;
  respected: boolean;
  role: R.BinRole;
  seen: boolean;
  sendAt: string;
  sender: string;
  sentence: string;
  settings: R.AssistantSettings;
  signature: boolean;
  starred: boolean;
  startOver: boolean;
  to: string;
  token: string;
  uid: number;
  uidValidity: number;
  uids: number[];
  wav: string;
}

type Key = keyof ArgumentTypes | `${keyof ArgumentTypes}?`;

type ValueOf<K> = K extends `${infer Name extends keyof ArgumentTypes}?`
  ? ArgumentTypes[Name] | null | undefined
  : K extends keyof ArgumentTypes
    ? ArgumentTypes[K]
    : never;

type ValuesOf<Keys extends Key[]> = { [I in keyof Keys]: ValueOf<Keys[I]> };

interface Command<Values, Answer> {
  /** The argument keys as the native side reads them, in order. */
  keys: string[];
  answers<Other>(): Command<Values, Other>;
  /** Never set: it only carries the types. */
  types?: { values: Values; answer: Answer };
}

/** Declares a command's arguments. A trailing "?" marks an optional one; the answer is null unless `answers` says more. */
function takes<Keys extends Key[]>(...declared: Keys): Command<ValuesOf<Keys>, null> {
  const command = { keys: declared.map((key) => key.replace(/[:?].*/, '')), answers: () => command };
  return command;
}

/** Every command of the native side. */
export const commands = {
  account_colors: takes().answers<Record<string, string>>(),
  accounts_overview: takes().answers<R.AccountOverview[]>(),
  add_account: takes('account', 'password'),
  agent_connect: takes('id').answers<R.AgentsStatus>(),
  agent_disconnect: takes('id').answers<R.AgentsStatus>(),
  agent_test: takes('id').answers<number>(),
  agents_allow_send: takes('allow'),
  agents_status: takes().answers<R.AgentsStatus>(),
  ai_fallback: takes().answers<string | null>(),
  ai_provider: takes().answers<string>(),
  assistant_chat: takes('providerId', 'history', 'message').answers<R.ChatResponse>(),
  assistant_confirm: takes('providerId', 'history', 'action', 'approved').answers<R.ChatResponse>(),
  assistant_status: takes().answers<R.AssistantStatus>(),
  bin_status: takes('accountId', 'role').answers<R.BinStatus>(),
  cached_server_folder: takes('accountId', 'path', 'limit').answers<R.MailRow[]>(),
  cancel_scheduled: takes('id:number'),
  cancel_update_download: takes(),
  check_account: takes('accountId'),
  check_update: takes().answers<R.UpdateInfo>(),
  classify_email: takes('providerId', 'email:message').answers<R.ClassifyResult>(),
  code_mode_info: takes().answers<R.CodeModeInfo>(),
  compose_draft: takes('mail').answers<string>(),
  compose_send: takes('mail').answers<string>(),
  create_folder: takes('name', 'parentId?', 'description?').answers<R.LocalFolder>(),
  create_preset: takes('draft').answers<R.Preset>(),
  create_server_folder: takes('accountId', 'parent?', 'name').answers<R.RemoteFolder[]>(),
  default_schedule: takes().answers<R.Schedule>(),
  delete_folder: takes('id'),
  delete_preset: takes('id'),
  delete_reply_draft: takes('accountId', 'uid', 'messageId?'),
  delete_server_folder: takes('accountId', 'path').answers<R.RemoteFolder[]>(),
  dictation_ready: takes('quality?').answers<boolean>(),
  discard_draft: takes('accountId', 'folder', 'uid'),
  discover_account: takes('email').answers<R.DiscoveryResult>(),
  dismiss_code_mode: takes(),
  download_update: takes().answers<string | null>(),
  draft_bcc: takes('accountId', 'folder', 'uid').answers<R.Address[]>(),
  draft_reply: takes('accountId', 'uid', 'providerId', 'instruction?', 'folder?', 'messageId?').answers<string>(),
  empty_bin: takes('accountId', 'role', 'maxUid', 'uidValidity?').answers<number>(),
  fetch_account: takes('accountId', 'providerId', 'limit').answers<R.PassReport>(),
  file_filed_now: takes('accountId').answers<number>(),
  file_in_category: takes('accountId', 'folder', 'uid', 'folderId?'),
  file_messages: takes('accountId', 'uids', 'path?', 'create?').answers<R.FolderRef>(),
  folders_to_server: takes().answers<R.FoldersToServer>(),
  forget_reply: takes('id:number'),
  get_reply_draft: takes('accountId', 'uid').answers<R.ReplyDraft | null>(),
  get_signature: takes('accountId').answers<R.SignatureSettings>(),
  gmail_filters_respected: takes().answers<boolean>(),
  hardware_info: takes().answers<R.HardwareInfo>(),
  install_agent_skill: takes().answers<string[]>(),
  install_dictation: takes('quality?'),
  install_update: takes(),
  keep_reply_draft_attachments: takes('accountId', 'uid', 'paths', 'messageId?'),
  keep_reply_draft_copies: takes('accountId', 'uid', 'cc', 'bcc', 'messageId?'),
  known_contacts: takes().answers<R.Address[]>(),
  learn_filing: takes('accountId').answers<boolean>(),
  list_accounts: takes().answers<R.AccountConfig[]>(),
  list_folders: takes().answers<R.LocalFolder[]>(),
  list_messages: takes('accountId', 'limit').answers<R.MailRow[]>(),
  list_presets: takes().answers<R.PresetWithMatches[]>(),
  list_providers: takes().answers<R.ProviderInfo[]>(),
  list_reminders: takes().answers<R.Reminder[]>(),
  list_reply_drafts: takes().answers<R.ListedReplyDraft[]>(),
  list_reply_memory: takes().answers<R.ReplyMemoryItem[]>(),
  list_scheduled: takes().answers<R.ScheduledItem[]>(),
  list_sender_rules: takes().answers<R.SenderRule[]>(),
  list_sent: takes('accountId', 'limit').answers<R.MailRow[]>(),
  mark_flagged: takes('accountId', 'folder?', 'uid', 'flagged'),
  mark_handled: takes('accountId', 'uid', 'handled'),
  mark_seen: takes('accountId', 'folder?', 'uid', 'seen'),
  mark_seen_many: takes('accountId', 'folder?', 'uids', 'seen'),
  message_content: takes('accountId', 'folder', 'uid', 'images?').answers<R.MessageContent>(),
  oauth_connect: takes('provider', 'loginHint?').answers<R.AccountConfig>(),
  oauth_providers: takes().answers<R.OAuthProvider[]>(),
  open_server_folder: takes('accountId', 'path', 'limit').answers<R.MailRow[]>(),
  preview_signature: takes('html').answers<{ html: string; text: string }>(),
  refresh_server_folders: takes('accountId').answers<R.RemoteFolder[]>(),
  remove_account: takes('accountId'),
  rename_account: takes('id', 'label'),
  rename_server_folder: takes('accountId', 'path', 'name').answers<R.RemoteFolder[]>(),
  reply_draft_files: takes('accountId', 'uid').answers<R.DraftFile[]>(),
  reply_preview: takes('accountId', 'uid', 'folder?').answers<R.ReplyPreview>(),
  restore_to_inbox: takes('accountId', 'role', 'uids').answers<number>(),
  run_pass_now: takes().answers<string | null>(),
  save_api_key: takes('providerId', 'apiKey'),
  save_assistant_settings: takes('settings', 'startOver?'),
  save_attachment: takes('accountId', 'folder', 'uid', 'part', 'open').answers<string>(),
  save_preset: takes('preset').answers<R.Preset>(),
  save_reply_draft: takes(
    'accountId',
    'uid',
    'body',
    'aiDraft?',
    'instruction?',
    'messageId?',
    'replyAll?',
    'signature?',
  ),
  scan_imports: takes().answers<R.ImportCandidate[]>(),
  schedule_mail: takes('mail', 'sendAt').answers<string>(),
  schedule_reply: takes(
    'accountId',
    'uid',
    'body',
    'aiDraft?',
    'instruction?',
    'replyAll?',
    'files?',
    'folder?',
    'signature?',
    'sendAt',
    'cc?',
    'bcc?',
    'messageId?',
  ).answers<string>(),
  search_server: takes('accountId', 'folder?', 'query', 'limit').answers<{ folder: string; rows: R.MailRow[] }>(),
  send_reply: takes(
    'accountId',
    'uid',
    'body',
    'aiDraft?',
    'instruction?',
    'replyAll?',
    'files?',
    'folder?',
    'signature?',
    'cc?',
    'bcc?',
    'messageId?',
  ),
  send_scheduled_now: takes('id:number'),
  server_folders: takes('accountId').answers<R.RemoteFolder[]>(),
  set_account_color: takes('id', 'color?'),
  set_account_order: takes('ids'),
  set_ai_fallback: takes('providerId?'),
  set_ai_provider: takes('providerId'),
  set_folder_description: takes('id', 'description?'),
  set_folder_order: takes('ids'),
  set_folder_style: takes('id', 'pinned', 'color?'),
  set_folders_to_server: takes('enabled'),
  set_gmail_filters_respected: takes('respected'),
  set_mail_choice: takes('accountId', 'uid', 'choice'),
  set_reminder: takes('accountId', 'uid', 'at?'),
  set_sender_name: takes('accountId', 'name'),
  set_sender_rule: takes('sender', 'choice'),
  set_signature: takes('accountId', 'html', 'newMail', 'replies').answers<R.SignatureSettings>(),
  set_star: takes('accountId', 'folder?', 'uid', 'starred'),
  suggest_filing: takes('accountId', 'uids').answers<R.FilingSuggestion[]>(),
  suggest_preset: takes('sentence', 'accountId?', 'uid?', 'providerId').answers<R.PresetDraft>(),
  sync_account: takes('accountId', 'providerId', 'limit', 'force').answers<R.PassReport>(),
  telegram_link: takes('token').answers<string>(),
  telegram_quick_check: takes().answers<string | null>(),
  telegram_quick_start: takes().answers<string>(),
  telegram_test: takes(),
  telegram_unlink: takes(),
  test_api_key: takes('providerId', 'apiKey'),
  transcribe: takes('wav', 'quality?').answers<string>(),
  cancel_transcriptions: takes(),
  trash_messages: takes('accountId', 'uids', 'folder?').answers<R.FolderRef>(),
  triage_account: takes('accountId', 'providerId', 'limit', 'force').answers<R.PassReport>(),
  undo_move: takes('accountId', 'folder', 'mails', 'to?').answers<number>(),
  update_folder: takes('id', 'name', 'parentId?'),
};

export type CommandName = keyof typeof commands;
export type ArgumentsOf<Name extends CommandName> = NonNullable<(typeof commands)[Name]['types']>['values'];
export type AnswerOf<Name extends CommandName> = NonNullable<(typeof commands)[Name]['types']>['answer'];
