import type { Response, Services } from './services';

export interface ModelRequest {
  system: string;
  /** The last message. */
  user: string;
}

/** What the model is to say of the mails whose subject holds a text. */
export interface Opinion {
  subject: string;
  category: string;
  importance?: string;
  needs_reply?: boolean;
  summary?: string;
  reasons?: string[];
}

/** A text is said as it stands, anything else as JSON. */
type Script = (request: ModelRequest) => unknown;

/** Words by which each of Plivet's prompts is known. */
const PROMPTS = {
  sort: 'email triage engine',
  label: "You file emails into the user's own categories",
  reply: 'You write email replies',
  rule: 'en une règle de tri',
  other: '',
};

const mailsOf = ({ user }: ModelRequest) =>
  [...user.matchAll(/<email id="(\d+)">[^]*?^Subject: (.*)$/gm)].map(([, id, subject]) => ({
    id: Number(id),
    subject: subject!,
  }));

/** A scripted stand-in for the language model, behind the default provider. It answers 500 where it has no script. */
export class ScriptedModel {
  /** The arguments of `save_api_key`. Any other key is refused. */
  static readonly key = { providerId: 'openrouter_free', apiKey: 'scripted-key' };

  readonly requests: ModelRequest[] = [];
  private readonly scripts = new Map<string, Script>();

  constructor(services: Services) {
    services.on('/openrouter.ai/api/v1/chat/completions', ({ headers, body }) =>
      headers.authorization === `Bearer ${ScriptedModel.key.apiKey}`
        ? this.complete(JSON.parse(body).messages)
        : { status: 401, body: { error: { message: 'No auth credentials found' } } },
    );
  }

  /** Scripts one kind of prompt. "other" is all the rest, such as the assistant's. */
  answers(prompt: keyof typeof PROMPTS, answer: Script | string | object) {
    this.scripts.set(prompt, typeof answer === 'function' ? (answer as Script) : () => answer);
  }

  /** Gives each mail the first opinion that fits (an empty subject fits all), or leaves it out. */
  sorts(opinions: Opinion[]) {
    this.answers('sort', (request) => ({
      results: mailsOf(request).flatMap(({ id, subject }) => {
        const opinion = opinions.find((one) => subject.includes(one.subject));
        const usual = { importance: 'normal', needs_reply: false, confidence: 0.9, reasons: [], summary: subject };
        return opinion ? [{ id, ...usual, ...opinion }] : [];
      }),
    }));
  }

  private async complete(messages: { role: string; content: string }[]): Promise<Response> {
    const request = {
      system: messages.find(({ role }) => role === 'system')?.content ?? '',
      user: messages.at(-1)!.content,
    };
    this.requests.push(request);
    const [prompt] = Object.entries(PROMPTS).find(([, words]) => request.system.includes(words))!;
    const script = this.scripts.get(prompt);
    if (!script) return { status: 500, body: 'the scripted model was told nothing to say' };

    const answer = await script(request);
    const content = typeof answer === 'string' ? answer : JSON.stringify(answer);
    return { body: { model: 'scripted-stand-in', choices: [{ finish_reason: 'stop', message: { content } }] } };
  }
}
