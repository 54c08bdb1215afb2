// The records that cross the bridge, with the field names of their JSON forms.

export type Bucket = 'answer' | 'check' | 'filed' | 'spam';
export type Importance = 'low' | 'normal' | 'high' | 'critical';
export type Category =
  | 'spam'
  | 'newsletter'
  | 'notification'
  | 'invoice'
  | 'cold_outreach'
  | 'quote_request'
  | 'collaboration'
  | 'customer_support'
  | 'follow_up_reminder'
  | 'conversation_follow_up'
  | 'expected_reply'
  | 'meeting'
  | 'administrative'
  | 'recruitment'
  | 'press'
  | 'internal'
  | 'personal'
  | 'other';
export type Signal =
  | 'authentication_failed'
  | 'bulk_mail'
  | 'no_reply_sender'
  | 'known_contact'
  | 'unknown_sender'
  | 'from_self'
  | 'reply_to_awaited'
  | 'thread_continuation'
  | 'already_answered'
  | 'same_organisation'
  | 'calendar_invite'
  | 'has_attachments'
  | 'auto_generated'
  | 'impersonation'
  | 'first_contact';

// Accounts

export type OAuthProvider = 'google' | 'microsoft';
export interface ServerConfig {
  host: string;
  port: number;
  security: 'tls' | 'start_tls';
}
export interface AccountConfig {
  id: string;
  label: string;
  email: string;
  username: string;
  imap: ServerConfig;
  smtp: ServerConfig;
  sender_name?: string;
  oauth: OAuthProvider | null;
}
export interface AccountOverview extends AccountConfig {
  messages: number;
  last_sync: string | null;
  /** The reader's account of why the stored settings do not read; the account then holds its id alone. */
  unreadable?: string;
}
export interface DiscoveryResult {
  account: AccountConfig;
  source: 'builtin' | 'ispdb' | 'domain_autoconfig' | 'mx_provider' | 'guess';
  auth: 'o_auth' | 'app_password' | 'bridge' | 'password';
  help: string | null;
}
export interface ImportCandidate {
  source: 'outlook_classic' | 'thunderbird';
  account: AccountConfig;
}
export interface SignatureSettings {
  html: string;
  text: string;
  new_mail: boolean;
  replies: boolean;
}

// Mail

export interface Address {
  name: string | null;
  email: string;
}
export interface EmailMessage {
  id: string;
  account_id: string;
  message_id: string | null;
  in_reply_to: string | null;
  references: string[];
  from: Address;
  to: Address[];
  cc: Address[];
  subject: string;
  date: string;
  headers: [name: string, value: string][];
  body_text: string;
  has_attachments: boolean;
}
export type SuggestedAction =
  | { type: 'none' | 'quarantine' | 'archive' | 'flag' }
  | { type: 'move_to'; folder: string }
  | { type: 'draft_reply'; template_id: string };
export interface Classification {
  category: Category;
  importance: Importance;
  confidence: number;
  reasons: string[];
  source: 'rules' | 'preset' | 'local_model' | 'llm';
  action: SuggestedAction;
}
export interface Choice {
  bucket: Bucket | null;
  category: Category | null;
  folder_id: string | null;
}
export interface MailRow {
  uid: number;
  seen: boolean;
  email: EmailMessage;
  classification: Classification | null;
  summary: string | null;
  needs_reply: boolean;
  model: string | null;
  signals: Signal[];
  replied: boolean;
  flagged: boolean;
  starred: boolean;
  forced_bucket: Bucket | null;
  forced_by: 'mail' | 'sender' | 'preset' | 'old' | 'folder' | null;
  choice: Choice;
  /** That the user gave all mail of its sender. */
  sender_category?: Category;
  folder_id: string | null;
  folder_by: 'mail' | 'sender' | 'preset' | 'ai' | 'folder' | null;
  preset: string | null;
  from_me: boolean;
  /** The server folder that `uid` belongs to; absent for the inbox. */
  folder?: string;
}
export interface AttachmentInfo {
  part: number;
  name: string;
  mime: string;
  size: number;
  runnable: boolean;
}
export interface MessageContent {
  html: string | null;
  remote_images: boolean;
  attachments: AttachmentInfo[];
}
export interface Reminder {
  account_id: string;
  uid: number;
  at: string;
  sent: boolean;
}

// Folders and filing

export interface LocalFolder {
  id: string;
  name: string;
  parent_id: string | null;
  description: string | null;
  pinned: boolean;
  color: string | null;
  position: number | null;
  important: boolean;
}
export type FolderRole = 'inbox' | 'drafts' | 'sent' | 'junk' | 'trash' | 'all' | 'archive' | 'flagged' | 'important';
export type BinRole = Extract<FolderRole, 'junk' | 'trash'>;
export interface RemoteFolder {
  path: string;
  name: string;
  parent: string | null;
  delimiter: string | null;
  role: FolderRole | null;
  selectable: boolean;
  unseen: number | null;
  total: number | null;
}
export interface FolderRef {
  name: string;
  path: string;
}
export interface BinStatus {
  path: string;
  count: number;
  max_uid: number;
  /** 0 when the server gives none. */
  uid_validity: number;
}
export interface FilingSuggestion {
  uid: number;
  path: string | null;
  name: string;
  reason: 'sender' | 'category';
}
export interface Undone {
  message_id: string;
  uid: number;
}
export interface FoldersToServer {
  enabled: boolean;
  pending: [account: string, folder: string, count: number][];
}

// Sorting

export interface PassReport {
  fetched: number;
  by_rules: number;
  by_ai: number;
  skipped: number;
  newly_answered: number;
  errors: string[];
  ai_unavailable: string | null;
}
export type PassStage = 'waiting' | 'connect' | 'sent' | 'inbox' | 'ai' | 'folders' | 'done';
export interface SyncProgress {
  account_id: string;
  stage: PassStage;
  done: number;
  total: number;
}
export interface SenderRule extends Choice {
  sender: string;
}
export type Condition =
  | { type: 'from_address' | 'from_domain' | 'subject_contains' | 'body_contains' | 'account'; value: string }
  | { type: 'category'; value: Category };
export interface Preset extends Choice {
  id: string;
  name: string;
  enabled: boolean;
  description: string;
  conditions: Condition[];
  instructions: string;
  importance: Importance | null;
  action: SuggestedAction | null;
  safety: 'observation' | 'cautious' | 'balanced' | 'bold';
}
export interface PresetWithMatches extends Preset {
  matches: number;
}
export interface PresetDraft {
  preset: Preset;
  folder_path: string | null;
  summary: string;
}
export interface ClassifyResult {
  presort: { decision: Classification | null; signals: Signal[]; matched_presets: string[] };
  classification: Classification;
  verdict:
    (Omit<Classification, 'source' | 'action'> & { needs_reply: boolean; summary: string; model: string }) | null;
  elapsed_ms: number;
}

// Writing

/** `data` holds the file's bytes in base64. */
export interface FileIn {
  name: string;
  data: string;
}
export interface DraftFile extends FileIn {
  path: string;
  size: number;
}
export interface MailRef {
  folder: string;
  uid: number;
}
export interface Compose {
  account_id: string;
  to: string;
  cc: string;
  bcc: string;
  subject: string;
  body: string;
  files: FileIn[];
  paths: string[];
  forward: MailRef | null;
  draft: MailRef | null;
  signature: boolean | null;
  urgent: boolean;
  /** The mail that this one answers, in whose thread it goes. */
  answers: MailRef | null;
}
export interface ReplyPreview {
  to: string;
  subject: string;
  others: string[];
}
export interface ReplyDraft {
  account_id: string;
  uid: number;
  body: string;
  ai_draft: string | null;
  instruction: string | null;
  attachments: string[];
  cc: string[];
  bcc: string[];
  updated_at: string;
  reply_all: boolean | null;
  signature: boolean | null;
}
export interface ListedReplyDraft {
  row: MailRow;
  body: string;
  attachments: string[];
  updated_at: string;
}
export interface ReplyMemoryItem {
  id: number;
  sender: string;
  category: Category | null;
  subject: string;
  instruction: string | null;
  corrected: boolean;
  from_ai: boolean;
  created_at: string;
}
export interface ScheduledItem {
  id: number;
  send_at: string;
  account_id: string;
  kind: 'mail' | 'reply';
  recipients: string;
  subject: string;
  preview: string;
  folder: string | null;
  uid: number | null;
  error: string | null;
  given_up: boolean;
}

// AI and assistants

export interface ProviderInfo {
  id: string;
  label: string;
  kind: 'open_ai_compatible' | 'anthropic' | 'gemini';
  base_url: string;
  models: string[];
  requires_key: boolean;
  has_key: boolean;
}
export type Weekday = 'Mon' | 'Tue' | 'Wed' | 'Thu' | 'Fri' | 'Sat' | 'Sun';
export interface Schedule {
  slots: string[];
  days: Weekday[];
}
export interface AssistantSettings {
  schedule_enabled: boolean;
  schedule: Schedule;
  provider_id: string;
  fallback_provider_id?: string | null;
  auto_check_minutes: number;
  notify_important: boolean;
  telegram_chat?: number | null;
}
export interface AssistantStatus {
  settings: AssistantSettings;
  telegram: {
    /** False in a build that has no pairing relay. */
    quick_pairing: boolean;
    /** The start parameter that the manual link in progress is waiting for. */
    start_code: string | null;
  };
  /** Why the stored settings do not read; `settings` are then the defaults. */
  unreadable?: string;
}
export interface ChatTurn {
  role: string;
  content: string;
}
export interface NumberedFolder {
  account_id: string;
  folder: string;
  uid_validity: number;
}
export interface PendingAction {
  tool: string;
  arguments: unknown;
  summary: string;
  /** Checked again when the user agrees: given back as it came. */
  numbered_folders?: NumberedFolder[];
}
export interface ChatStep {
  tool: string;
  label: string;
  ok: boolean;
}
export interface ChatResponse {
  reply: string | null;
  steps: ChatStep[];
  pending?: PendingAction | null;
  history: ChatTurn[];
}
export interface AgentClient {
  id: string;
  name: string;
  detected: boolean;
  connected: boolean;
  config_path: string | null;
  prompt: string | null;
}
export interface AgentsStatus {
  clients: AgentClient[];
  allow_send: boolean;
  manual_config: string;
}
export interface CodeModeInfo {
  show: boolean;
  agents: string[];
  command: string;
  installed: string[];
}
export interface HardwareInfo {
  info: {
    cpu_name: string;
    cpu_threads: number;
    ram_gb: number;
    gpus: { name: string; vram_gb: number | null }[];
    os: string;
    arch: string;
  };
  recommended: 'light' | 'standard' | 'max';
}

// Updates

export interface UpdateInfo {
  current: string;
  latest: string;
  available: boolean;
  notes: string | null;
  download_url: string;
}
export interface DownloadProgress {
  done: number;
  total: number | null;
}
