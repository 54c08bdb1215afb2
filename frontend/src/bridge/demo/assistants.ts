import { releaseNotes } from '../../updates/releases';
import type { AgentsStatus, AssistantSettings, ChatResponse } from '../records';
import { emit, pause, type Answers } from './support';

const BOT = 'camille_plivet_bot';
const PROGRAM = '/usr/local/bin/plivet';

let settings: AssistantSettings = {
  schedule_enabled: true,
  schedule: { slots: ['08:00:00', '12:30:00', '18:00:00'], days: ['Mon', 'Tue', 'Wed', 'Thu', 'Fri'] },
  provider_id: 'openrouter_free',
  auto_check_minutes: 10,
  notify_important: true,
};

const agents: AgentsStatus = {
  clients: Object.entries({
    claude_desktop: 'Claude (application)',
    claude_code: 'Claude Code',
    codex: 'Codex',
    vscode: 'VS Code (GitHub Copilot)',
    cursor: 'Cursor',
    gemini: 'Gemini CLI',
  }).map(([id, name]) => ({
    id,
    name,
    detected: ['claude_code', 'cursor'].includes(id),
    connected: false,
    config_path: null,
    prompt: id === 'claude_desktop' ? null : 'Ajoute le serveur MCP « plivet ».',
  })),
  allow_send: false,
  manual_config: JSON.stringify({ mcpServers: { plivet: { args: ['--mcp'], command: PROGRAM } } }, null, 2),
};

function setConnected(id: string, connected: boolean) {
  agents.clients.find((client) => client.id === id)!.connected = connected;
  return agents;
}

const chatAnswer = (answer: Partial<ChatResponse>) =>
  pause(900).then(() => ({ reply: null, steps: [], history: [], ...answer }));

const dictation = new Set<string | null | undefined>();

export const assistantAnswers: Answers = {
  assistant_status: () => ({ settings, telegram: { quick_pairing: true, start_code: 'code-de-demonstration' } }),
  save_assistant_settings: (saved) => void (settings = saved),
  run_pass_now: () => pause(1200).then(() => 'Plivet · le point\n3 mails attendent ta réponse, 2 sont à vérifier.'),

  telegram_quick_start: () => 'https://telegram.example/PlivetAppBot?start=code-de-demonstration',
  async telegram_link() {
    emit('telegram-bot', BOT);
    await pause(6000);
    settings.telegram_chat = 1;
    return BOT;
  },
  telegram_unlink: () => void (settings.telegram_chat = null),

  agents_status: () => agents,
  agent_connect: (id) => setConnected(id, true),
  agent_disconnect: (id) => setConnected(id, false),
  agent_test: () => pause(600).then(() => 40),
  agents_allow_send: (allow) => void (agents.allow_send = allow),
  code_mode_info: () => ({ show: false, agents: [], command: `"${PROGRAM}" --install-skill`, installed: [] }),
  install_agent_skill: () => ['Claude : ~/.claude/skills/plivet/SKILL.md'],

  assistant_chat: () =>
    chatAnswer({
      steps: [{ tool: 'plivet_inbox_overview', label: 'Vue de la boîte', ok: true }],
      pending: { tool: 'plivet_move_server_messages', arguments: {}, summary: 'Archiver 4 newsletters déjà lues.' },
    }),
  assistant_confirm: (_provider, _history, { tool }, approved) =>
    chatAnswer(
      approved
        ? { reply: "C'est fait : elles sont dans Archives.", steps: [{ tool, label: 'Déplacer des mails', ok: true }] }
        : { reply: "D'accord, je ne touche à rien." },
    ),

  dictation_ready: (quality) => dictation.has(quality),
  async install_dictation(quality) {
    for (let done = 1; done <= 10; done++) await pause(200).then(() => emit('dictation-progress', { done, total: 10 }));
    dictation.add(quality);
  },
  transcribe: () => pause(1500).then(() => 'Fais-moi le point sur ma boîte.'),

  check_update() {
    const current = releaseNotes[0]!.version;
    return { current, latest: current, available: false, notes: null, download_url: '' };
  },
};
