import {
  siClaude,
  siClaudecode,
  siCursor,
  siGithubcopilot,
  siGooglegemini,
  siLmstudio,
  siMistralai,
  siOpenrouter,
  siTelegram,
  siWindsurf,
} from 'simple-icons';
import type { Brand } from './Avatar';

/** The AI providers, agents and messaging services that Plivet works with. */
export const BRANDS = {
  antigravity: { name: 'Antigravity' },
  chatgpt: { name: 'ChatGPT' },
  claude: { name: 'Claude', logo: siClaude },
  claudeCode: { name: 'Claude Code', logo: siClaudecode },
  codex: { name: 'Codex' },
  cursor: { name: 'Cursor', logo: siCursor },
  gemini: { name: 'Gemini', logo: siGooglegemini },
  lmstudio: { name: 'LM Studio', logo: siLmstudio },
  m365copilot: { name: 'Microsoft 365 Copilot' },
  mistral: { name: 'Mistral', logo: siMistralai },
  openrouter: { name: 'OpenRouter', logo: siOpenrouter },
  telegram: { name: 'Telegram', logo: siTelegram },
  vscode: { name: 'VS Code', logo: siGithubcopilot },
  windsurf: { name: 'Windsurf', logo: siWindsurf },
} satisfies Record<string, Brand>;
